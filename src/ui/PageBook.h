// A page book: a stack of pages of which one shows. Pages are panels without bevels that
// fill the book; each is created with AddPage and has a name. PageIndex chooses the page;
// writing a different index shows that page, hides the others and fires OnPageChanged
// (the handler may itself change the page again). An index outside the pages is ignored.
#pragma once

#include <string>
#include <vector>

#include "ui/Control.h"

namespace tarnwick::ui {

class TPage : public TControl {
public:
    explicit TPage(TComponent* parent);
};

class TPageBook : public TControl {
public:
    explicit TPageBook(TComponent* parent);

    TPage* AddPage(const std::string& name);
    const std::vector<TPage*>& Pages() const { return pages_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TPage* Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }

    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int index);
    // The name of the page shown; empty when there is none.
    std::string ActivePage() const;
    // Shows the page of that name (letter case matters); false when there is none.
    bool SetActivePage(const std::string& name);

    TNotifyEvent OnPageChanged;

private:
    std::vector<TPage*> pages_;
    int pageIndex_ = -1;
};

}  // namespace tarnwick::ui
