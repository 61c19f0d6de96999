// A report-style list view: columns with captions and widths, rows with a caption, a
// small icon (an index into the small image list) and sub-items for the further columns,
// and a check box per row when Checkboxes is on. RowSelect selects whole rows; ReadOnly
// keeps the user from editing captions.
//
// UseSystemSmallImages(true) gives the view the system's list of small file icons (the
// indexes of SysIconIndex). That list belongs to the system: it is shared and never
// destroyed. Rows keep the order in which they were added.
//
// Switching Checkboxes off and on keeps the rows' checks in the model (the win32 backend
// re-applies them).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace tarnwick::ui {

struct TListColumn {
    std::string Caption;
    int Width = 50;
};

struct TListItem {
    std::string Caption;
    int ImageIndex = -1;
    std::vector<std::string> SubItems;
    bool Checked = false;
};

class TListView : public TControl {
public:
    explicit TListView(TComponent* parent);
    bool TabStop() const override { return true; }

    const std::vector<TListColumn>& Columns() const { return columns_; }
    void AddColumn(const std::string& caption, int width);
    void ClearColumns();

    const std::vector<TListItem>& Items() const { return items_; }
    int ItemCount() const { return static_cast<int>(items_.size()); }
    const TListItem& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // Adds a row at the end and gives its index.
    int AddItem(const TListItem& item);
    void ClearItems();
    void SetItemChecked(int index, bool checked);
    bool ItemChecked(int index) const { return Item(index).Checked; }

    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool SystemSmallImages() const { return systemImages_; }
    void UseSystemSmallImages(bool use);

    // For backends: the user changed a row's check.
    void CheckChangedByBackend(int index, bool checked);
    // Fires after a row's check changed by the user.
    std::function<void(int index)> OnItemChecked;

private:
    std::vector<TListColumn> columns_;
    std::vector<TListItem> items_;
    bool checkboxes_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    bool systemImages_ = false;
};

}  // namespace tarnwick::ui
