// The segment set fuzz harness: arbitrary bytes become segment files (cut at places the
// input chooses), which TSegCompEZ expands into a folder of the platform backend in use,
// with nobody answering its questions. Shared by the fuzz target and the replay test.
//
// Input: byte 0 is a control byte, then one cut length per extra segment, then the set
// stream.
//   bits 0-1  number of segments less one (1 to 4 segments)
//   bit 2     raw: the bytes are whole segment files, labels included (else each payload
//             gets a correct label)
//   bit 3     the mount prompt asks for every segment (answered with the media folder)
//   bit 4     the retry box is answered OK twice before the absent user cancels
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::fuzz {

struct SegmentRunResult {
    int archives = 0;     // catalogue entries read
    int expanded = 0;     // files the archives wrote
    std::string failure;  // message of the exception that ended the run
};

// Any exception that is not one of the system's own escapes, and a temporary file left in
// the reader's temporary folder aborts: for the fuzzer both are findings. folder: a
// Windows folder path ending in "\", removed at the end.
SegmentRunResult RunSegmentInput(const uint8_t* data, size_t size, const std::string& folder);

// The input that stands for these segment payloads (labels added by the harness).
std::vector<uint8_t> EncodeSegmentInput(const std::vector<std::vector<uint8_t>>& payloads, uint8_t flags = 0);

}  // namespace tarnwick::fuzz
