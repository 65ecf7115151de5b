#pragma once
// A row of the message list, laid out by its notice's type in one of three layouts: plain
// (the sender, the type label and one text), quote (the quoted text beside a line, then the
// notice's text) and system ("系统消息" with the system picture). Made from the interface
// "GGMessageCell". Each row is laid out from its own notice alone, so a reused row carries
// nothing over.

#include <memory>
#include <string>

#include "me/GGMessageCellDelegate.h"
#include "me/GGMessageNew.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMessageCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMessageCell";
    static constexpr const char* kReuseIdentifier = "GGMessageCell";
    static constexpr const char* kSystemName = "系统消息";

    enum class Layout { Plain, Quote, System };
    // What a type shows: its label, its layout and whether the plain text is the notice's
    // own text (else the quoted one). Unlisted codes behave like 15.
    struct TypeInfo {
        const char* label;
        Layout layout;
        bool showsContent;
    };
    static TypeInfo typeInfo(long long type);
    // The system types: 6 to 12 and 26 (11 shows its sender all the same).
    static bool isSystemType(long long type);

    using ui::TableViewCell::TableViewCell;
    ~GGMessageCell() override;

    static std::shared_ptr<GGMessageCell> cellFromNib();
    // The fixed looks.
    void awakeFromNib();

    void setMessage(std::shared_ptr<GGMessageNew> message) { message_ = std::move(message); }
    const std::shared_ptr<GGMessageNew>& message() const { return message_; }
    void setDelegate(std::weak_ptr<GGMessageCellDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGMessageCellDelegate> delegate() const { return delegate_.lock(); }

    // Fills the row from its notice; a row without one is left as it is.
    void layoutCellSubView();
    static double cellHeightWith(const std::shared_ptr<GGMessageNew>& message);

    void jumpToPersonInfoAction(ui::Control* sender);
    void didTapRepostUserName();
    void jumpToPersonPage();

    std::shared_ptr<ui::ImageView> headerImageView() const { return headerImageView_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::Label> typeLabel() const { return typeLabel_.lock(); }
    std::shared_ptr<ui::Label> contentLabel() const { return contentLabel_.lock(); }
    std::shared_ptr<ui::Label> exContentLabel() const { return exContentLabel_.lock(); }
    std::shared_ptr<ui::Label> markLabel() const { return markLabel_.lock(); }
    std::shared_ptr<ui::ImageView> lineView() const { return lineView_.lock(); }

    struct Outlets {
        std::weak_ptr<ui::ImageView> header;
        std::weak_ptr<ui::Label> name, time, type, content, exContent, mark;
        std::weak_ptr<ui::ImageView> line;
    };
    void connect(const Outlets& o);

  private:
    std::shared_ptr<GGMessageNew> message_;
    std::weak_ptr<GGMessageCellDelegate> delegate_;
    std::weak_ptr<ui::ImageView> headerImageView_;
    std::weak_ptr<ui::Label> nameLabel_, timeLabel_, typeLabel_, contentLabel_, exContentLabel_, markLabel_;
    std::weak_ptr<ui::ImageView> lineView_;
};
