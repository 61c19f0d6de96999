/*
 * Turns one fuzz input into up to four segment files in a media folder. Each file gets a label
 * built by TSegIdHeader unless the raw bit is set. TSegCompEZ then expands the set, and the
 * control byte chooses the scripted dialog answers. OnCheckFile redirects every file the archives
 * would write into one flat output folder, numbered in order. After the expansion the temporary
 * folder must be empty, and everything below the harness folder is removed. EncodeSegmentInput
 * builds inputs in the same format for the seed writer.
 */
#include "SegmentHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Platform.h"
#include "segment/Segment.h"
#include "ui/Dialogs.h"

namespace tarnwick::fuzz {

namespace {

// Deletes everything below folder, which must end in a backslash, depth first; attributes are
// reset to normal first so read-only entries can be deleted. The folder itself stays.
void RemoveTree(const std::string& folder) {
    auto& files = platform::Files();
    for (const auto& entry : files.Find(folder + "*.*", platform::faAnyFile)) {
        if (entry.Name == "." || entry.Name == "..") continue;
        const std::string path = folder + entry.Name;
        files.SetAttributes(path, platform::faNormal);
        if (entry.Attr & platform::faDirectory) {
            RemoveTree(path + "\\");
            files.RemoveDirectory(path);
        } else {
            files.DeleteFile(path);
        }
    }
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    auto file = platform::Files().Open(path, platform::OpenMode::Create);
    if (!file) std::abort();
    if (size > 0 && file->Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) std::abort();
}

}  // namespace

std::vector<uint8_t> EncodeSegmentInput(const std::vector<std::vector<uint8_t>>& payloads, uint8_t flags) {
    std::vector<uint8_t> input;
    // Cut bytes are written for all but the last segment, each clamped to 255, and the last
    // segment takes the rest. Payloads past the fourth are appended whole, so they join the last
    // segment. An empty list gives one segment and no data. Example: payloads of 5 and 7 bytes
    // give control 1, cut 5, then the 12 bytes.
    const size_t count = std::clamp<size_t>(payloads.size(), 1, 4);
    // The count fills bits 0-1; the caller's flags keep every other bit, with their own bits 0-1
    // dropped.
    input.push_back(static_cast<uint8_t>((count - 1) | (flags & ~3u)));
    for (size_t i = 0; i + 1 < count; ++i) input.push_back(static_cast<uint8_t>(std::min<size_t>(payloads[i].size(), 255)));
    for (size_t i = 0; i < payloads.size(); ++i) {
        const auto& p = payloads[i];
        const size_t take = i + 1 < count ? std::min<size_t>(p.size(), 255) : p.size();
        input.insert(input.end(), p.begin(), p.begin() + static_cast<long>(take));
    }
    return input;
}

SegmentRunResult RunSegmentInput(const uint8_t* data, size_t size, const std::string& folder) {
    SegmentRunResult result;
    // An empty input has no control byte; nothing is created.
    if (size == 0) return result;
    auto& files = platform::Files();
    const std::string media = folder + "m";
    const std::string temp = folder + "t";
    const std::string out = folder + "o\\";
    // folder ends in a backslash; the substring drops it so the directory call gets a plain path.
    files.CreateDirectory(folder.substr(0, folder.size() - 1));
    files.CreateDirectory(media);
    files.CreateDirectory(temp);

    const uint8_t control = data[0];
    const size_t segments = (control & 3u) + 1;
    const bool raw = (control & 4u) != 0;
    size_t at = 1;
    std::vector<size_t> cuts;
    // Cuts are read only while bytes remain. On a short input, the first segment without a cut
    // takes everything that is left and the later ones take nothing.
    for (size_t i = 0; i + 1 < segments && at < size; ++i) cuts.push_back(data[at++]);
    for (size_t n = 1; n <= segments; ++n) {
        // Example: control 01, cut 03, then 5 more bytes: two segments; segment 1 gets 3 payload
        // bytes and segment 2 the last 2. A cut longer than what remains is clamped to it.
        const size_t length = n <= cuts.size() ? std::min(cuts[n - 1], size - at) : size - at;
        std::vector<uint8_t> bytes;
        if (!raw) {
            uint8_t label[segment::TSegIdHeader::kSize];
            segment::TSegIdHeader header;
            header.SegNumber = static_cast<uint16_t>(n);
            header.Encode(label);
            bytes.assign(label, label + sizeof label);
        }
        bytes.insert(bytes.end(), data + at, data + at + length);
        at += length;
        WriteFile(media + "\\" + segment::SegmentFileName("disk", "", static_cast<uint32_t>(n)), bytes.data(), bytes.size());
    }

    auto dialogs = std::make_unique<ui::ScriptedDialogs>();
    // With bit 3 set, eight mount prompts are answered OK with the media folder, and SegPopUp
    // below is switched on to match.
    if (control & 8u)
        for (int i = 0; i < 8; ++i) dialogs->Push(ui::ModalResult::Ok, media);
    if (control & 16u) {
        dialogs->Push(ui::ModalResult::Ok);
        dialogs->Push(ui::ModalResult::Ok);
    }
    ui::ScopedDialogs scope(std::move(dialogs));

    segment::TSegCompEZ seg;
    seg.SetSegBaseName("disk");
    seg.SetSegDir(media);
    seg.SetSegTmpDir(temp);
    seg.SegPopUp = (control & 8u) != 0;
    // Records how many catalogue entries the reader found before expanding.
    seg.OnSegBeforeExpand = [&](segment::TSegArcList& list) { result.archives = list.Count(); };
    // Everything the archives write stays in the harness folder, flattened.
    seg.OnCheckFile = [&](std::string& path, compress::TCProcessMode) {
        std::string flat = path;
        std::replace(flat.begin(), flat.end(), '\\', '_');
        std::replace(flat.begin(), flat.end(), ':', '_');
        // The running count numbers every name, so two entries with the same path never overwrite
        // each other. The flattened path is cut to 40 characters.
        path = out + std::to_string(result.expanded++) + "_" + flat.substr(0, 40);
    };
    files.CreateDirectory(out.substr(0, out.size() - 1));
    try {
        seg.SegExpand();
    } catch (const Exception& e) {
        result.failure = e.what();
    }

    // The reader's temporary archive and list files never outlive a run.
    for (const auto& entry : files.Find(temp + "\\*.*", platform::faAnyFile)) {
        if (entry.Name == "." || entry.Name == "..") continue;
        std::fprintf(stderr, "temporary file left behind: %s (%s)\n", entry.Name.c_str(), result.failure.c_str());
        std::abort();
    }
    RemoveTree(folder);
    return result;
}

}  // namespace tarnwick::fuzz
