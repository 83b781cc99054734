#pragma once

// DEFAULT/AnsiEncoding of the configuration names the encoding in which recorders write their texts
// (file names, header and identity texts, the clock file), for example GBK; absent means UTF-8. Both
// programs apply it after reading the configuration, so that they read the same recorder alike.
namespace AnsiEncoding {

// Sets the text codec to the configured encoding. An unknown name is logged and UTF-8 is used;
// returns false then.
bool applyConfigured();

} // namespace AnsiEncoding
