// Authenticode signing of the setup.exe that goes on the media, done by Debian's
// osslsigncode. The key's password is handed over in a file (osslsigncode -readpass), never
// on a command line that other users could read from the process list.
#pragma once

#include <filesystem>
#include <string>

namespace tarnwick::media {

struct SignOptions {
    std::filesystem::path Cert;      // the code-signing certificate (PEM or DER); empty: no signing
    std::filesystem::path Key;       // its private key
    std::filesystem::path PassFile;  // a file holding the key's password; empty: the key has none
    std::string TimestampUrl;        // an RFC 3161 time-stamp server; empty: no time stamp

    bool Enabled() const { return !Cert.empty(); }
};

// Writes a signed copy of in to out (replacing it) with a SHA-256 signature. Throws with a
// one-line message when osslsigncode is missing or fails; out is then left absent.
void SignProgram(const SignOptions& options, const std::filesystem::path& in, const std::filesystem::path& out);

}  // namespace tarnwick::media
