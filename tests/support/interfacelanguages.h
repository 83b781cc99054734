#pragma once

// Data rows for a test that looks at a screen in each interface language ("0" Simplified Chinese,
// "1" English, "2" Traditional Chinese), each with the font face a Chinese and an English system
// pick (the Latin face is the wider one): the columns "language" and "locale" (QString).
namespace InterfaceLanguages {

void addRows();

} // namespace InterfaceLanguages
