// The simple controls: their setters normalise and tell the peer; clicks change state.
#include <algorithm>

#include "platform/Platform.h"
#include "platform/Stream.h"
#include "ui/Application.h"
#include "ui/AnimatedImage.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/DirectoryEdit.h"
#include "ui/GradientPanel.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Memo.h"
#include "ui/PageBook.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/RadioButton.h"
#include "ui/Timer.h"

namespace tarnwick::ui {

// ---- TPanel, TGroupBox, TBevel ----

TPanel::TPanel(TComponent* parent) : TControl(parent) {}

// The peer is told with Change::Color, and Realign lays the aligned children out again, since
// ClientRect is taken from Inset() and the bevels may move it.
void TPanel::SetBevelOuter(TBevelCut bevel) {
    bevelOuter_ = bevel;
    Notify(Change::Color);
    Realign();
}

void TPanel::SetBevelInner(TBevelCut bevel) {
    bevelInner_ = bevel;
    Notify(Change::Color);
    Realign();
}

// Negative widths are taken as 0. The children are realigned for the same reason as with the
// bevels.
void TPanel::SetBorderWidth(int width) {
    borderWidth_ = std::max(width, 0);
    Notify(Change::Color);
    Realign();
}

void TPanel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify(Change::Text);
}

// Shrinks by the inset on every side. The max keeps Right and Bottom at least at the inset, so a
// small panel gets an empty client area rather than a negative one: Width 10 with inset 6 gives
// Right = max(4, 6) = 6, a width of 0.
TRect TPanel::ClientRect() const {
    const int inset = Inset();
    return {inset, inset, std::max(Width() - inset, inset), std::max(Height() - inset, inset)};
}

void TGroupBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify(Change::Text);
}

// Alt + the group's accelerator focuses the first tab stop inside it that shows and is enabled, in
// creation order. Nothing happens when there is none.
void TGroupBox::AcceleratorPressed() {
    const auto stops = TabStops(*this);
    if (!stops.empty()) stops.front()->SetFocus();
}

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Notify(Change::State);
}

// ---- TLabel, TShadowLabel ----

TLabel::TLabel(TComponent* parent) : TControl(parent) {}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify(Change::Text);
    AdjustSize();
}

// Passes the focus on to the linked control. Nothing happens when no control is linked.
void TLabel::AcceleratorPressed() {
    if (focusControl_) focusControl_->SetFocus();
}

// With showAccelChar_ the "&" marks are stripped ("&Next" shows as "Next"). Otherwise the caption
// shows as typed.
std::string TLabel::DisplayText() const { return showAccelChar_ ? StripAccelerators(caption_) : caption_; }

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    Notify(Change::State);
    AdjustSize();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Notify(Change::State);
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Notify(Change::State);
}

void TLabel::SetShowAccelChar(bool show) {
    showAccelChar_ = show;
    Notify(Change::Text);
    AdjustSize();
}

// Client-aligned labels are skipped because the alignment sets both sizes. adjusting_ stops
// recursion: SetHeight and SetBounds reach Resized, which calls AdjustSize again.
void TLabel::AdjustSize() {
    if (!autoSize_ || adjusting_ || Align() == alClient) return;
    adjusting_ = true;
    const int extra = ExtraSize();
    // Word-wrapped or bottom-aligned labels keep their width and only the height follows the text.
    // The wrap width is the width less the extra, at least 1: Width 100 with extra 4 wraps at 96.
    if (wordWrap_ || Align() == alBottom) {
        // The width stays (set, or given by the alignment); the height follows the text.
        const int wrap = wordWrap_ ? std::max(Width() - extra, 1) : 0;
        SetHeight(CurrentBackend().MeasureText(Font(), DisplayText(), wrap).Height + extra);
    } else {
        // Otherwise both sizes follow the unwrapped text plus the extra, and Left and Top stay
        // where they are.
        const TSize text = CurrentBackend().MeasureText(Font(), DisplayText(), 0);
        SetBounds(Left(), Top(), text.Width + extra, text.Height + extra);
    }
    adjusting_ = false;
}

// The peer learns of the new font first, then the label re-measures with it.
void TLabel::FontChanged() {
    TControl::FontChanged();
    AdjustSize();
}

// Re-measures after every change of size. The adjusting_ flag stops the SetBounds made by
// AdjustSize itself from looping.
void TLabel::Resized() { AdjustSize(); }

TShadowLabel::TShadowLabel(TComponent* parent) : TLabel(parent) {}

void TShadowLabel::SetShadowColor(TColor color) {
    shadowColor_ = color;
    Notify(Change::Color);
}

// Negative sizes are taken as 0. The label re-measures after the change.
void TShadowLabel::SetShadowSize(int size) {
    shadowSize_ = std::max(size, 0);
    Notify(Change::State);
    AdjustSize();
}

// ---- TButton, TBitBtn ----

TButton::TButton(TComponent* parent) : TControl(parent) {}

void TButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify(Change::Text);
}

void TButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    Notify(Change::State);
}

void TButton::SetCancel(bool isCancel) {
    cancel_ = isCancel;
    Notify(Change::State);
}

// A button with a modal result sets it on its form before OnClick fires. Without a parent form,
// only OnClick runs.
void TButton::Click() {
    if (modalResult_ != ModalResult::None)
        if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
    TControl::Click();
}

// SetFocus does nothing when the button cannot take the focus, but the click happens either way.
void TButton::AcceleratorPressed() {
    SetFocus();
    Click();
}

void TBitBtn::SetGlyph(TPictureRef glyph) {
    glyph_ = std::move(glyph);
    Notify(Change::Picture);
}

// ---- TCheckableControl, TCheckBox, TRadioButton ----

void TCheckableControl::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify(Change::Text);
}

// An unchanged value returns early, so the peer is not told again. TRadioButton relies on this to
// end its sibling loop.
void TCheckableControl::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Notify(Change::State);
}

void TCheckableControl::AcceleratorPressed() {
    SetFocus();
    Click();
}

// Toggles first, so OnClick handlers already see the new state.
void TCheckBox::Click() {
    SetChecked(!Checked());
    TControl::Click();
}

// Checking a radio button unchecks every other radio button with the same parent, so each parent
// forms one group. Siblings that are already unchecked return at once, which ends the recursion.
// Unchecking touches no sibling.
void TRadioButton::SetChecked(bool checked) {
    if (checked == Checked()) return;
    TCheckableControl::SetChecked(checked);
    if (!checked || !Parent()) return;
    for (TControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this) radio->SetChecked(false);
}

// A click only ever checks. OnClick fires even when the button was already checked.
void TRadioButton::Click() {
    SetChecked(true);
    TControl::Click();
}

// ---- TDirectoryEdit ----

TDirectoryEdit::TDirectoryEdit(TComponent* parent) : TControl(parent) { SetColor(clWindow); }

// OnChange fires only on a real change, after the peer has the new text.
void TDirectoryEdit::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Notify(Change::Text);
    FireEvent(OnChange);
}

// The text comes from the native body, which already shows it, so the peer is not told again. Only
// OnChange fires.
void TDirectoryEdit::TextChangedByBackend(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    FireEvent(OnChange);
}

void TDirectoryEdit::SetButtonHint(const std::string& hint) {
    buttonHint_ = hint;
    Notify(Change::Text);
}

// Starts from the current text. Returns false on cancel, an empty choice or a refused creation.
// Throws EOSError when the folder cannot be made. On success SetText may fire OnChange.
bool TDirectoryEdit::Browse() {
    std::string folder = text_;
    if (!CurrentDialogs().SelectDirectory(dialogText_, folder) || folder.empty()) return false;
    if (platform::Files().GetAttributes(folder) == platform::kInvalidAttributes) {
        const std::string question = "The folder " + folder + " does not exist. Create it?";
        if (CurrentDialogs().MessageDlg(question, MsgType::Confirmation, MsgButtons::YesNo) != ModalResult::Yes) return false;
        if (!ForceDirectories(folder)) throw EOSError("Cannot create folder " + folder);
    }
    SetText(folder);
    return true;
}

// Trailing separators are dropped down to 3 characters, so "C:\a\b\" becomes "C:\a\b" and a root
// such as "C:\" keeps its separator. An empty path fails at once.
bool ForceDirectories(const std::string& path) {
    auto& files = platform::Files();
    std::string folder = path;
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (folder.empty()) return false;
    const auto exists = [&files](const std::string& p) {
        const uint32_t attributes = files.GetAttributes(p);
        return attributes != platform::kInvalidAttributes && (attributes & platform::faDirectory);
    };
    // A path that already exists as a directory succeeds without creating anything.
    if (exists(folder)) return true;
    const auto cut = folder.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0) {
        // Cuts at the last separator and keeps it right after a drive letter, so the parent of
        // "C:\a" is "C:\" rather than "C:". For "C:\" the parent equals the folder, which ends the
        // recursion. A cut at position 0 ("\a") skips the parent.
        const std::string parent = folder.substr(0, cut + (cut == 2 && folder[1] == ':' ? 1 : 0));
        if (parent != folder && !ForceDirectories(parent)) return false;
    }
    // A failed create still counts as success when the directory exists afterwards.
    return files.CreateDirectory(folder) || exists(folder);
}

// ---- TMemo ----

TMemo::TMemo(TComponent* parent) : TControl(parent) { SetColor(clWindow); }

void TMemo::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Notify(Change::Text);
}

void TMemo::AddLine(const std::string& line) {
    lines_.push_back(line);
    Notify(Change::Text);
}

void TMemo::Clear() { SetLines({}); }

// Lines are joined with "\r\n" and no trailing break, so no lines gives "" and {"a","b"} gives
// "a\r\nb".
std::string TMemo::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) text += "\r\n";
        text += lines_[i];
    }
    return text;
}

namespace {
// "\r", "\n" and "\r\n" each end a line. A last line without a break is kept only when it is not
// empty: "a\n\nb" gives {"a","","b"}, and "a\r\n" gives {"a"}, the same as "a".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
}  // namespace

void TMemo::SetText(const std::string& text) { SetLines(SplitLines(text)); }

// The native body already shows the text, so the lines are split again without telling the peer.
void TMemo::TextChangedByBackend(const std::string& text) { lines_ = SplitLines(text); }

// Reads the whole file in 8 KB chunks and keeps the bytes as they are. Throws EFOpenError when it
// cannot be opened and EReadError on a negative read, before any line changes.
void TMemo::LoadFromFile(const std::string& path) {
    auto file = platform::Files().Open(path, platform::OpenMode::Read);
    if (!file) throw EFOpenError(path);
    std::string text;
    char buffer[8192];
    for (;;) {
        const int32_t got = file->Read(buffer, sizeof buffer);
        if (got < 0) throw EReadError();
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    SetText(text);
}

void TMemo::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    Notify(Change::State);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    Notify(Change::State);
}

void TMemo::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    Notify(Change::State);
}

// ---- TListView ----

TListView::TListView(TComponent* parent) : TControl(parent) { SetColor(clWindow); }

// Negative widths are taken as 0.
void TListView::AddColumn(const std::string& caption, int width) {
    columns_.push_back({caption, std::max(width, 0)});
    Notify(Change::Items);
}

void TListView::ClearColumns() {
    columns_.clear();
    Notify(Change::Items);
}

// Returns the index of the new item, which is always the last one.
int TListView::AddItem(const TListItem& item) {
    items_.push_back(item);
    Notify(Change::Items);
    return ItemCount() - 1;
}

void TListView::ClearItems() {
    items_.clear();
    Notify(Change::Items);
}

// at() throws std::out_of_range for a bad index.
void TListView::SetItemChecked(int index, bool checked) {
    items_.at(static_cast<std::size_t>(index)).Checked = checked;
    Notify(Change::Items);
}

// Comes from the native body: bad indices and unchanged states are ignored, the peer is not told
// again, and OnItemChecked fires with the index.
void TListView::CheckChangedByBackend(int index, bool checked) {
    if (index < 0 || index >= ItemCount() || items_[static_cast<std::size_t>(index)].Checked == checked) return;
    items_[static_cast<std::size_t>(index)].Checked = checked;
    FireEvent(OnItemChecked, index);
}

void TListView::SetCheckboxes(bool on) {
    checkboxes_ = on;
    Notify(Change::State);
}

void TListView::SetRowSelect(bool on) {
    rowSelect_ = on;
    Notify(Change::State);
}

void TListView::SetReadOnly(bool on) {
    readOnly_ = on;
    Notify(Change::State);
}

void TListView::UseSystemSmallImages(bool use) {
    systemImages_ = use;
    Notify(Change::Picture);
}

// ---- TProgressBar ----

TProgressBar::TProgressBar(TComponent* parent) : TControl(parent) {}

// A max below min is raised to min, and the position is clamped into the new range: SetRange(10,
// 5) gives 10..10 with position 10.
void TProgressBar::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(max, min);
    position_ = std::clamp(position_, min_, max_);
    Notify(Change::State);
}

// Clamped first, so an out-of-range value lands on the nearer end. The peer is told only on a real
// change.
void TProgressBar::SetPosition(int position) {
    position = std::clamp(position, min_, max_);
    if (position == position_) return;
    position_ = position;
    Notify(Change::State);
}

// ---- TImage ----

TImage::TImage(TComponent* parent) : TControl(parent) {}

void TImage::SetPicture(TPictureRef picture) {
    picture_ = std::move(picture);
    FitPicture();
    Notify(Change::Picture);
}

void TImage::LoadFromFile(const std::string& path) { SetPicture(TPicture::LoadFromFile(path)); }

// Takes the picture's size only with AutoSize on, a picture set and no alignment, since an
// alignment sets the size.
void TImage::FitPicture() {
    if (autoSize_ && picture_ && Align() == alNone) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitPicture();
}

void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    Notify(Change::Picture);
}

void TImage::SetCenter(bool center) {
    center_ = center;
    Notify(Change::Picture);
}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Notify(Change::Picture);
}

// ---- TAnimatedImage ----

TAnimatedImage::TAnimatedImage(TComponent* parent) : TControl(parent) {
    // The timer is owned by this control and starts disabled. UpdateTimer decides when it runs,
    // and each tick moves one frame on.
    timer_ = Create<TTimer>();
    timer_->SetEnabled(false);
    timer_->OnTimer = [this] { NextFrame(); };
}

// A new picture always starts again at frame 0.
void TAnimatedImage::SetPicture(TPictureRef picture) {
    picture_ = std::move(picture);
    frame_ = 0;
    FitPicture();
    Notify(Change::Picture);
    UpdateTimer();
}

void TAnimatedImage::LoadFromFile(const std::string& path) { SetPicture(TPicture::LoadFromFile(path)); }

// Out-of-range frames and delays under 20 ms get 100 ms: a delay of 10 gives 100, and 50 stays 50.
int TAnimatedImage::FrameDelay(const TPicture& picture, int frame) {
    if (frame < 0 || frame >= static_cast<int>(picture.Frames().size())) return 100;
    const int delay = picture.Frames()[static_cast<std::size_t>(frame)].DelayMs;
    return delay < 20 ? 100 : delay;
}

void TAnimatedImage::SetAnimate(bool animate) {
    animate_ = animate;
    UpdateTimer();
}

// Ignored without a picture or out of range. Otherwise the timer is rearmed with the delay of the
// new frame.
void TAnimatedImage::SetFrameIndex(int frame) {
    if (!picture_ || frame < 0 || frame >= static_cast<int>(picture_->Frames().size())) return;
    frame_ = frame;
    Notify(Change::Picture);
    UpdateTimer();
}

// Runs only while animating a picture with more than one frame. The interval is the delay of the
// current frame.
void TAnimatedImage::UpdateTimer() {
    const bool run = animate_ && picture_ && picture_->Frames().size() > 1;
    if (run) timer_->SetInterval(static_cast<uint32_t>(FrameDelay(*picture_, frame_)));
    timer_->SetEnabled(run);
}

// Wraps from the last frame back to 0. Through SetFrameIndex each step sets the next delay.
void TAnimatedImage::NextFrame() {
    if (!picture_ || picture_->Frames().empty()) return;
    SetFrameIndex((frame_ + 1) % static_cast<int>(picture_->Frames().size()));
}

void TAnimatedImage::FitPicture() {
    if (autoSize_ && picture_ && Align() == alNone) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TAnimatedImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitPicture();
}

void TAnimatedImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    Notify(Change::Picture);
}

void TAnimatedImage::SetCenter(bool center) {
    center_ = center;
    Notify(Change::Picture);
}

// ---- TGradientPanel ----

TGradientPanel::TGradientPanel(TComponent* parent) : TPanel(parent) {}

void TGradientPanel::SetStartColor(TColor color) {
    startColor_ = color;
    Notify(Change::Color);
}

void TGradientPanel::SetEndColor(TColor color) {
    endColor_ = color;
    Notify(Change::Color);
}

void TGradientPanel::SetEffect(TBackgroundEffect effect) {
    effect_ = effect;
    Notify(Change::Color);
}

void TGradientPanel::SetBitmap(TPictureRef bitmap) {
    bitmap_ = std::move(bitmap);
    Notify(Change::Picture);
}

void TGradientPanel::LoadBitmap(const std::string& path) { SetBitmap(TPicture::LoadFromFile(path)); }

// Sits 1 pixel inside the outer bevel when there is one. The max keeps the rectangle from turning
// negative.
TRect TGradientPanel::BackgroundRect() const {
    const int bevel = BevelOuter() != bvNone ? 1 : 0;
    return {bevel, bevel, std::max(Width() - bevel, bevel), std::max(Height() - bevel, bevel)};
}

// The bands are computed from the origin of the area, then shifted into the background rectangle.
std::vector<GradientBand> TGradientPanel::Bands() const {
    const TRect area = BackgroundRect();
    auto bands = GradientBands(effect_, startColor_, endColor_, area.Width(), area.Height());
    for (auto& band : bands) {
        band.Bounds.Left += area.Left;
        band.Bounds.Right += area.Left;
        band.Bounds.Top += area.Top;
        band.Bounds.Bottom += area.Top;
    }
    return bands;
}

// ---- TPageBook ----

TPage::TPage(TComponent* parent) : TControl(parent) {}

TPageBook::TPageBook(TComponent* parent) : TControl(parent) {}

// The page is owned by the book and fills its client area. The first page added becomes the active
// one (index 0), and later pages start hidden.
TPage* TPageBook::AddPage(const std::string& name) {
    TPage* page = Create<TPage>();
    page->SetName(name);
    page->SetAlign(alClient);
    pages_.push_back(page);
    if (pageIndex_ < 0) {
        pageIndex_ = 0;
    } else {
        page->SetVisible(false);
    }
    return page;
}

// Out-of-range and unchanged indices are ignored. OnPageChanged fires only after every other page
// is hidden.
void TPageBook::SetPageIndex(int index) {
    if (index < 0 || index >= PageCount() || index == pageIndex_) return;
    pageIndex_ = index;
    // The new page shows before the old one goes, so that a focus leaving with the old page
    // can land on the new one.
    pages_[static_cast<std::size_t>(index)]->SetVisible(true);
    for (int i = 0; i < PageCount(); ++i)
        if (i != index) pages_[static_cast<std::size_t>(i)]->SetVisible(false);
    Notify(Change::State);
    FireEvent(OnPageChanged);
}

// An empty string when there are no pages.
std::string TPageBook::ActivePage() const { return pageIndex_ >= 0 ? pages_[static_cast<std::size_t>(pageIndex_)]->Name() : std::string(); }

// Activates the first page with that name. Returns false when none has it.
bool TPageBook::SetActivePage(const std::string& name) {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<std::size_t>(i)]->Name() == name) {
            SetPageIndex(i);
            return true;
        }
    return false;
}

// ---- TTimer ----

TTimer::TTimer(TComponent* owner) : TComponent(owner) { CurrentBackend().TimerChanged(*this); }

// The backend is told before the timer is gone.
TTimer::~TTimer() { CurrentBackend().TimerDestroyed(*this); }

// Every change is passed to the backend at once.
void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    CurrentBackend().TimerChanged(*this);
}

void TTimer::SetInterval(uint32_t interval) {
    interval_ = interval;
    CurrentBackend().TimerChanged(*this);
}

// The nearest form up the chain of owners, so a timer owned by a control on a form finds that
// form. nullptr when there is none.
TForm* TTimer::OwnerForm() const {
    for (TComponent* owner = Owner(); owner; owner = owner->Owner())
        if (auto* form = dynamic_cast<TForm*>(owner)) return form;
    return nullptr;
}

void TTimer::Fire() {
    FireEvent(OnTimer);
}

}  // namespace tarnwick::ui
