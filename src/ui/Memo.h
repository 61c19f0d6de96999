// A multi-line text view: Lines, ReadOnly, ScrollBars, WordWrap (on by default, as in the
// Windows toolkits; the licence view turns it off).
#pragma once

#include <string>
#include <vector>

#include "ui/Control.h"

namespace tarnwick::ui {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* parent);

    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);
    void AddLine(const std::string& line);
    void Clear();
    // The lines joined with CR LF.
    std::string Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(const std::string& text);
    // Reads a text file at a Windows path through the platform file service into Lines.
    // EFOpenError when it cannot be opened, EReadError when reading fails.
    void LoadFromFile(const std::string& path);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool TabStop() const override { return true; }
    bool WantsReturn() const override { return !readOnly_; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

    // For backends: the user edited the text.
    void TextChangedByBackend(const std::string& text);

private:
    std::vector<std::string> lines_;
    bool readOnly_ = false;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
};

}  // namespace tarnwick::ui
