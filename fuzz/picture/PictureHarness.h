// The picture fuzz harness: arbitrary bytes as a picture file, loaded the way the banner
// loads its logo and background (TPicture::LoadFromFile through the platform's files and
// decoder). Shared by the fuzz target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::fuzz {

struct PictureRunResult {
    bool decoded = false;    // the picture was accepted
    int frames = 0;          // its frames
    std::string failure;     // the message of the refusal (EInvalidGraphic, EReadError)
};

// folder: a Windows folder path ending in "\" that exists. A decoded picture that breaks
// the budget or whose frames do not match its size aborts: for the fuzzer that is a
// finding. Any exception that is not one of the system's own escapes.
PictureRunResult RunPictureInput(const uint8_t* data, size_t size, const std::string& folder);

}  // namespace tarnwick::fuzz
