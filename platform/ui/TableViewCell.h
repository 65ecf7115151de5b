#pragma once
// A table row's view (the platform's table cell): a content view holding the text label,
// detail text label and image view laid out by the cell style, an accessory at the right,
// background and selected-background views, a separator line along the bottom, and the
// selected / highlighted / editing states (virtual, with an animated flag, so subclasses
// restyle themselves). Cells come from the table's data source and are reused by their
// reuse identifier.

#include <memory>
#include <optional>
#include <string>

#include "ui/Color.h"
#include "ui/TableViewTypes.h"
#include "ui/View.h"

namespace ui {

class Button;
class ImageView;
class Label;
class TableView;

class TableViewCell : public View {
  public:
    // The platform's initial cell frame.
    static constexpr Rect kDefaultFrame{0, 0, 320, 44};
    // The grey behind a selected or highlighted cell (selection style other than none).
    static Color selectionColor() { return Color::rgb255(217, 217, 217); }

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;
    // make<TableViewCell>(kDefaultFrame, style, id) with the set-up run.
    static std::shared_ptr<TableViewCell> withStyle(TableViewCellStyle style, std::string reuseIdentifier);
    void setUp() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // For cells built by nib builders, which name the identifier in the nib.
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }

    // --- Parts (the labels and image view are made on first use) ---
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel();
    // nullptr for the default style (it has none).
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    virtual void setAccessoryType(TableViewCellAccessoryType type);
    // A custom accessory replaces the type's.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    virtual void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType type);
    // The accessory shown now (custom view or the type's glyph), or nullptr.
    std::shared_ptr<View> currentAccessoryView() const { return shownAccessory_; }

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    virtual void setSelectionStyle(TableViewCellSelectionStyle style);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    virtual void setBackgroundView(std::shared_ptr<View> view);
    // A grey view is made on first use when none was set.
    std::shared_ptr<View> selectedBackgroundView();
    virtual void setSelectedBackgroundView(std::shared_ptr<View> view);

    // --- States ---
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // Set by the table from its delegate while editing (Delete shows the delete control).
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(TableViewCellEditingStyle style);
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double w);

    // --- Separator (the table sets its style and colour; the cell's own inset wins) ---
    std::optional<EdgeInsets> separatorInset() const { return separatorInset_; }
    void setSeparatorInset(std::optional<EdgeInsets> inset);
    void applyTableSeparator(TableViewCellSeparatorStyle style, const Color& color, const EdgeInsets& inset);
    // The line view along the bottom (hidden with the separator style none).
    const std::shared_ptr<View>& separatorView() const { return separator_; }

    // Called by the table before a reused cell is handed out again.
    virtual void prepareForReuse();
    // The table showing the cell (set while it is displayed or queued for reuse).
    std::shared_ptr<TableView> tableView() const { return table_.lock(); }
    void setTableView(std::weak_ptr<TableView> table) { table_ = std::move(table); }

    void layoutSubviews() override;
    // Asks for a layout when the style's parts show something of another size than they were
    // laid out for (the table calls it as it hands the cell to a row): a cell handed out again
    // keeps its layout, and its kept picture, only while what it shows fits it.
    void layoutIfPartsChanged();

  private:
    // What the style's layout of the parts depends on besides the cell's own settings.
    struct PartSizes {
        Size image;
        Size text;
        Size detail;
        bool hasDetail = false;
        bool operator==(const PartSizes&) const = default;
    };
    PartSizes partSizes() const;

    void updateAccessory();
    void updateSelectionLook(bool animated);
    bool separatorShown() const;

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> shownAccessory_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> separator_;
    std::weak_ptr<TableView> table_;
    std::optional<EdgeInsets> separatorInset_;
    EdgeInsets tableSeparatorInset_;
    Color separatorColor_ = Color::rgb255(200, 199, 204);
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::None;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    int indentationLevel_ = 0;
    double indentationWidth_ = 10;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    std::optional<PartSizes> laidOutFor_;
};

}  // namespace ui
