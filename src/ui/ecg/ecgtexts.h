#pragma once

#include <QString>

// The texts of the ECG tab by string id (Simplified Chinese), until the tab reads the program's string
// tables: 3016 "天", 4020 "导联", 5005 "数据文件名：".
namespace EcgTexts {

QString text(int id);

} // namespace EcgTexts
