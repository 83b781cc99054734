#pragma once

#include <QString>

// The select-signature action: a physician's picture file turned into the text a report's signature
// field carries, written to the log for the service's staff to take from there. Nothing else keeps it.
namespace SignatureFile {

// Reads the whole file, encodes it (SignatureCodec::encode) and logs it at debug level as "[text]".
// Returns the text; empty (with the failure logged) when the file cannot be read, and for an empty file.
QString logEncoded(const QString& path);

} // namespace SignatureFile
