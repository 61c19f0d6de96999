/*
 * Implements owned components and the control model. A component deletes what it owns, newest
 * first, when destroyed. A control also has a parent control and inherits its font and colour; on
 * Realize it gets a peer from the current backend, which Notify tells of each property change.
 * Realign lays out aligned children, and the free functions list tab stops and read "&"
 * accelerator marks.
 */
#include "ui/Control.h"

#include <algorithm>
#include <cctype>

#include "ui/Form.h"

namespace tarnwick::ui {

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    // Registering in the owner's list makes the owner delete this component when the owner is
    // destroyed.
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components go first, while this one is still whole, then it leaves its owner's list so
    // the owner never deletes it again.
    DestroyOwned();
    if (owner_) owner_->Detach(this);
}

void TComponent::DestroyOwned() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        delete last;  // its destructor detaches it from components_
    }
}

void TComponent::Detach(TComponent* component) {
    auto found = std::find(components_.begin(), components_.end(), component);
    if (found != components_.end()) components_.erase(found);
}

void TComponent::DestroyComponent(TComponent* component) {
    if (std::find(components_.begin(), components_.end(), component) == components_.end()) return;
    delete component;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Depth-first: a component's own owned components are searched before its next sibling, and
    // the first name match wins.
    for (TComponent* component : components_) {
        if (component->Name() == name) return component;
        if (TComponent* inner = component->FindComponent(name)) return inner;
    }
    return nullptr;
}

// ---- TControl ----

TControl::TControl(TComponent* parent, bool topLevel) : TComponent(parent) {
    // A top-level control (a form) has no parent control even when it has an owner, so it inherits
    // no font or colour and no parent lays it out.
    if (!topLevel) parent_ = dynamic_cast<TControl*>(parent);
    if (parent_) {
        font_ = parent_->font_;
        color_ = parent_->color_;
    }
    // Set after the copy from the parent, so the change handler belongs to this control and not to
    // the parent.
    font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
    DestroyOwned();
    if (TForm* form = ParentForm(); form && form->ActiveControl() == this) form->SetActiveControl(nullptr);
    peer_.reset();
}

std::vector<TControl*> TControl::Controls() const {
    std::vector<TControl*> controls;
    for (TComponent* component : Components())
        if (auto* control = dynamic_cast<TControl*>(component); control && control->parent_ == this) controls.push_back(control);
    return controls;
}

TForm* TControl::ParentForm() {
    TControl* control = this;
    while (control->parent_) control = control->parent_;
    return dynamic_cast<TForm*>(control);
}

void TControl::SetBounds(int left, int top, int width, int height) { ApplyBounds(left, top, width, height, true); }

void TControl::BoundsChangedByBackend(int left, int top, int width, int height) {
    ApplyBounds(left, top, width, height, false);
}

void TControl::ApplyBounds(int left, int top, int width, int height, bool tellPeer) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // tellPeer is false when the backend itself reported the change, so the change is not echoed
    // back to the peer.
    if (tellPeer) Notify(Change::Bounds);
    if (resized) {
        Realign();
        Resized();
    }
    // A resized aligned control makes its parent lay out again; when this call came from that
    // layout, the parent's realigning_ flag ends the recursion.
    if (align_ != alNone && parent_ && resized) parent_->Realign();
}

TPoint TControl::PositionOnForm() const {
    TPoint point;
    for (const TControl* control = this; control->parent_; control = control->parent_) {
        point.X += control->left_;
        point.Y += control->top_;
    }
    return point;
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->Realign();
}

void TControl::Realign() {
    // Guards against reentry: ApplyBounds on a child calls back into this parent's Realign.
    if (realigning_) return;
    realigning_ = true;
    TRect area = ClientRect();
    const auto children = Controls();
    for (TControl* child : children) {
        // Bottom children stack upward in child order: in an area 300 high, children 40 and 30
        // high get tops 260 and 230, leaving 230 for client children.
        if (child->align_ != alBottom || !child->visible_) continue;
        const int h = child->height_;
        child->ApplyBounds(area.Left, area.Bottom - h, area.Width(), h, true);
        area.Bottom -= h;
    }
    for (TControl* child : children) {
        if (child->align_ != alClient || !child->visible_) continue;
        child->ApplyBounds(area.Left, area.Top, area.Width(), area.Height(), true);
    }
    realigning_ = false;
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Notify(Change::Visible);
    if (align_ != alNone && parent_) parent_->Realign();
    // A page turned or a button hidden: the focus stays on something that shows.
    if (parent_)
        if (TForm* form = ParentForm()) form->KeepFocusVisible();
}

bool TControl::Showing() const { return visible_ && (!parent_ || parent_->Showing()); }

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Notify(Change::Enabled);
}

bool TControl::EffectivelyEnabled() const { return enabled_ && (!parent_ || parent_->EffectivelyEnabled()); }

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    Notify(Change::Text);
}

void TControl::SetShowHint(bool show) {
    showHint_ = show;
    Notify(Change::Text);
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Notify(Change::Color);
}

void TControl::Click() {
    FireEvent(OnClick);
}

void TControl::Notify(Change what) {
    if (peer_) peer_->Changed(what);
}

void TControl::Realize() {
    if (!realized_) {
        realized_ = true;
        peer_ = CurrentBackend().CreatePeer(*this);
    }
    for (TControl* child : Controls()) child->Realize();
}

void TControl::Loaded() {
    // A control added after its parent was realized gets its peer now; before that, the first
    // Realize of the form creates it.
    if (parent_ && parent_->realized_) Realize();
}

void TControl::SetFocus() {
    if (!CanFocus()) return;
    if (TForm* form = ParentForm()) form->SetActiveControl(this);
    Notify(Change::Focus);
}

bool TControl::Focused() {
    TForm* form = ParentForm();
    return form && form->ActiveControl() == this;
}

void TControl::AcceleratorPressed() { SetFocus(); }

std::vector<TControl*> TabStops(TControl& root) {
    std::vector<TControl*> stops;
    // An explicit stack with children pushed in reverse gives the order of a depth-first walk in
    // child order; a hidden control hides its whole subtree, and the root is never a stop.
    std::vector<TControl*> pending{&root};
    while (!pending.empty()) {
        TControl* control = pending.back();
        pending.pop_back();
        if (!control->Visible()) continue;
        if (control != &root && control->CanFocus()) stops.push_back(control);
        const auto children = control->Controls();
        for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
    }
    return stops;
}

char AcceleratorOf(const std::string& caption) {
    // "&&" is a literal ampersand and is skipped; the first single "&" gives the next character in
    // upper case, so "E&xit" gives 'X', while a trailing "&" gives 0.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

std::string StripAccelerators(const std::string& caption) {
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // "&&" shows as one "&" and a lone "&" is dropped, so "Save && &Quit" shows as "Save &
            // Quit".
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                shown += '&';
                ++i;
            }
            continue;
        }
        shown += caption[i];
    }
    return shown;
}

}  // namespace tarnwick::ui
