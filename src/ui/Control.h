// The base of every control, and the owner model.
//
// TComponent: a named object that owns the components created under it and destroys them
// with itself (children before parents, newest first). Create<T>(args...) makes a component
// owned by this one and gives back a plain pointer that stays valid as long as the owner.
//
// TControl: a visible component. Its owner is its parent: it lies at Left, Top (relative
// to the parent's top-left corner; for a form, to its client area) with Width x Height. Align places it: alNone where it was put,
// alBottom along the bottom edge of the parent's client area (its own height, full
// width), alClient over what is left. Bottom-aligned controls are placed first, in order
// of creation, then client-aligned ones.
//
// Keyboard: a control that takes the focus is a tab stop (buttons, check boxes, text
// fields, lists). Tab walks the tab stops that show, in order of creation through the tree of
// controls, so a page's fields come before a button bar made after it. A caption's "&x"
// makes x the control's accelerator (Alt+x); what it does is the control's AcceleratorPressed.
//
// Properties are read with Name() and written with SetName(value); every setter tells the
// control's peer (its native body, ui/Backend.h). A control created under a parent starts
// with a copy of the parent's font and colour (the parent-font rule of the Windows
// toolkits). A control shows when it and all of its parents are visible and its form is
// shown; Showing() answers that.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/Backend.h"
#include "ui/Graphics.h"

namespace tarnwick::ui {

class TForm;
class TControl;

using TNotifyEvent = std::function<void()>;

// Calls an event when it is assigned. The handler runs from a copy, so it may detach or
// replace the event it runs from (the wizard's close query detaches the click handlers).
template <class Event, class... Args>
void FireEvent(const Event& event, Args&&... args) {
    if (!event) return;
    const Event running = event;
    running(std::forward<Args>(args)...);
}

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    // The owned component of that name, searched through the whole tree; nullptr if none.
    TComponent* FindComponent(const std::string& name) const;

    // Makes a component owned by this one. T's constructor takes the owner first.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        auto* made = new T(this, std::forward<Args>(args)...);
        made->Loaded();
        return made;
    }

    // Destroys an owned component now (with what it owns). Not from its own handlers.
    void DestroyComponent(TComponent* component);

    // Called once after construction through Create (and after a form's creation): a
    // control under a shown form gets its body here.
    virtual void Loaded() {}

protected:
    // Destroys the owned components, newest first (controls do it before their own body goes).
    void DestroyOwned();

private:
    friend class TApplication;
    void Detach(TComponent* component);
    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_;  // owned, in order of creation
};

enum TAlign { alNone, alBottom, alClient };

class TControl : public TComponent {
public:
    // The parent is the owner when that is a control; forms pass topLevel and have none.
    explicit TControl(TComponent* parent, bool topLevel = false);
    ~TControl() override;

    TControl* Parent() const { return parent_; }
    // The child controls in order of creation.
    std::vector<TControl*> Controls() const;
    // The form this control lies on (itself for a form); nullptr when there is none.
    TForm* ParentForm();

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    // Negative sizes are taken as 0.
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    void SetBounds(int left, int top, int width, int height);

    // The client area in the control's own coordinates (inside borders and bevels).
    virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    // The control's top-left corner relative to its form's client area.
    TPoint PositionOnForm() const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    // Forms: making a hidden form visible shows it (TForm::Show).
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible itself, every parent visible, and the form shown.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled itself and every parent enabled.
    bool EffectivelyEnabled() const;

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Writable through its own setters: Font().SetHeight(-16) updates the control.
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_ = font; }

    // Repaint now (the win32 backend invalidates and updates; headless does nothing).
    void Repaint() { Notify(Change::Picture); }
    void Invalidate() { Repaint(); }

    // Takes the keyboard focus: tab stops only, when they show and are enabled.
    virtual bool TabStop() const { return false; }
    bool CanFocus() const { return TabStop() && Showing() && EffectivelyEnabled(); }
    // Gives this control the focus (nothing when it cannot take it).
    void SetFocus();
    bool Focused();
    // The upper-case letter or digit after the caption's "&"; 0 for none.
    virtual char Accelerator() const { return 0; }
    // Alt + the accelerator: a tab stop takes the focus; buttons and check boxes are clicked
    // as well, labels pass the focus on (TLabel::FocusControl).
    virtual void AcceleratorPressed();
    // Enter typed into this control stays there (an editable multi-line text) instead of
    // pressing the default button.
    virtual bool WantsReturn() const { return false; }

    // The click of the control (buttons, radio buttons, check boxes, labels): what a user's
    // click does. Fires OnClick.
    virtual void Click();
    TNotifyEvent OnClick;

    // The peer (native body); nullptr before the control's form is first shown and on the
    // headless backend.
    ControlPeer* Peer() const { return peer_.get(); }
    void* NativeHandle() const { return peer_ ? peer_->NativeHandle() : nullptr; }
    // Gives this control and its children their bodies (done when a form is shown).
    void Realize();
    bool Realized() const { return realized_; }

    // For backends: the native body changed the bounds (a user resized, a maximised window
    // took the screen). Updates the model and realigns, without telling the peer again.
    void BoundsChangedByBackend(int left, int top, int width, int height);

    void Loaded() override;

protected:
    void Notify(Change what);
    // Lays out the aligned children in the client area.
    void Realign();
    // After a change of size: forms fire OnResize, labels re-measure and so on.
    virtual void Resized() {}
    // After a change of the font: tells the peer (labels re-measure as well).
    virtual void FontChanged() { Notify(Change::Font); }

private:
    void ApplyBounds(int left, int top, int width, int height, bool tellPeer);
    TControl* parent_ = nullptr;
    bool realigning_ = false;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool realized_ = false;
    std::string hint_;
    TColor color_ = clBtnFace;
    TFont font_;
    std::unique_ptr<ControlPeer> peer_;
};

// The tab stops below root that show and are enabled, in tab order (creation order, depth
// first).
std::vector<TControl*> TabStops(TControl& root);

// Removes the accelerator marks of a caption: "&Next >>" shows as "Next >>", "&&" as "&".
std::string StripAccelerators(const std::string& caption);
// The accelerator of a caption, upper-cased: 'N' for "&Next >>"; 0 when it has none ("&&"
// is a plain "&").
char AcceleratorOf(const std::string& caption);

}  // namespace tarnwick::ui
