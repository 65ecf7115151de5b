#pragma once
// The shared stateless helpers of every screen: dates and relative times, text tests and
// caps, the mobile-number check, grade titles, the network check, the device identifier,
// small image makers, bar and table dressing, label measuring, alerts and the progress
// prompt operations. Lengths and positions of text are UTF-16 units; no cut splits a
// surrogate pair. Main loop unless a comment says otherwise.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/Range.h"

namespace ui {
class Layer;
class NavigationBar;
class TableView;
class TableViewCell;
class TextField;
class TextView;
class View;
class ViewController;
}  // namespace ui

namespace widgets {
class ProgressPrompt;
}

class GGUtil {
  public:
    // ----- Dates and relative times (the main loop's clock and time zone) -----

    // A server date-time "2014-05-06T08:30:00+08:00" for display: the part before the
    // first "+", each "T" made a blank ("2014-05-06 08:30:00").
    static std::string manageHePaiData(std::string_view text);
    static std::string manageHePaiDataReturnOnlyDay(std::string_view text);
    // Only the day of such a text ("2014-05-06").
    static std::string manageHePaiReturnData(std::string_view text);
    // The time since such a text in whole seconds, minutes, hours, days or 30-day months
    // ("5分钟前"); empty when the text does not parse.
    static std::string manageHePaiReturnContinueTime(std::string_view text);
    static std::string getLocalYYMMDD();
    static std::string tranDate(foundation::Date date, std::string_view format);
    static std::optional<foundation::Date> getDateWithString(std::string_view text, std::string_view format);
    // Today at 00:00:00.
    static foundation::Date getToday();
    // "刚刚", "N秒前", "N分钟前", "N小时前", "N天前" up to 7 days, then "yyyy-MM-dd". A time
    // in the future reads "刚刚".
    static std::string timeToText(foundation::Date date);

    // ----- Texts -----

    // YES for nil, null, the empty string and a string of only white space and newlines.
    static bool stringIsEmpty(const foundation::Value& object);
    // Without the flag a non-empty string is never empty.
    static bool stringIsEmpty(const foundation::Value& object, bool shouldCleanWhiteSpace);
    // Longer than `length`: its first length - 3 units and "...".
    static std::string limitString(std::string_view text, std::size_t length);
    // The text, or the localized "lazy" text when it is empty.
    static foundation::Value emptyLazyString(const foundation::Value& text);
    // "first last" when either is non-empty, else the show name.
    static foundation::Value getShowName(const foundation::Value& showName, const foundation::Value& firstName,
                                         const foundation::Value& lastName);
    // "300米" below 1000 metres (whole hundreds plus one), else "1km" (whole kilometres).
    static std::string getDistanceText(double distance);
    // The name shown for an anonymous author: the first character and the suffix of the
    // role the name ends with ("张同学爸爸"), else "XX".
    static std::string getAnonymouseName(const foundation::Value& name);
    // "a=1&b=2" split at the separator, then each piece at "=" (pieces without one are
    // skipped); later keys replace earlier ones.
    static foundation::Value stringToDictionary(std::string_view text, std::string_view separator);
    // Every value but dictionaries and arrays replaced by its text form; not recursive.
    static foundation::Value convertAllNSNumberToNSStringInDictionary(const foundation::Value& dictionary);

    // ----- Links -----

    // Percent-encodes every UTF-8 byte but letters, digits and "-._~".
    static std::string urlEncodeValue(std::string_view text);
    // Appends "hd=1" ("?" or "&") on a screen of scale above 1; changes the text in place.
    static std::string& urlAppendRetina(std::string& url);
    // The large (180) avatar of a Sina Weibo avatar address; other addresses unchanged.
    static foundation::Value getLargeSinaAvatar(const foundation::Value& url);

    // ----- Validation and input -----

    // Eleven ASCII digits starting 13x, 15x (x not 4) or 18x.
    static bool validateMobile(std::string_view text);
    // The pattern validateMobile matches (ECMAScript, anchored), for checking fields.
    static constexpr const char* kMobilePattern = "^((13[0-9])|(15[0-35-9])|(18[0-9]))[0-9]{8}$";

    // The change filter that keeps a field's text within `limit`: YES lets the control
    // apply the change; NO when the filter wrote the allowed text itself or refused it. The
    // limit holds for committed text: a composition counts once it is confirmed.
    static bool textField(ui::TextField& field, ui::Range range, std::string_view text, long limit);
    static bool textView(ui::TextView& view, ui::Range range, std::string_view text, long limit);
    // The filter's decision on plain text: allow the change as asked, or not; when not,
    // the text to set instead (nullopt: refused, leave the text as it is).
    struct LimitedChange {
        bool allow = false;
        std::optional<std::string> replacementText;
    };
    static LimitedChange limitChange(std::string_view current, ui::Range range, std::string_view text, long limit);

    // ----- Grades -----

    // "幼儿园托儿班" (-7) ... "学前班" (0), "小一" (1) ... "高三" (12); nullopt otherwise.
    static std::optional<std::string> getGradesTitle(long long code);

    // ----- Network -----

    // The default route is usable now: reachable, and without a connection to set up first.
    static bool checkNetworkConnection();
    // A fixed outside host is reachable by Wi-Fi or the cellular network.
    static bool isExistenceNetwork();
    // The internet is reachable through the cellular network and not through Wi-Fi.
    static bool isWWANNetwork();

    // ----- Device and app -----

    // The device identifier, kept in the keychain (service "Tolvane_Orvex", account
    // "OPENUDID_KEY") so it outlives a reinstall; made and stored on the first ask.
    static std::string getOpenUDID();
    static void setRovavuznKey(std::string_view account, std::string_view value);
    static std::optional<std::string> getRovavuznKey(std::string_view account);
    static void deleteRovavuznKey(std::string_view account);
    // Whether an earlier process of this bundle version asked already; the same answer
    // for the whole process.
    static bool hasLaunchBeforeAtThisVersion();
    // "6.1.3" -> 60103.
    static long long getSystemVersionAsAnInteger();
    static double getScreenWidth();
    static double getScreenHeight();
    // The app's icon badge number in the documents file "badge", and back (0 when none).
    static void storeBadge();
    static long getStoredBadge();
    // Whether the device can send text messages; when not, an alert says so.
    static bool canSendSMS();
    static void simulateMemoryWarning() {}
    // A controller of the named class built from its interface file: the name plus "-pad"
    // on a tablet, "-568h" on a 640 x 1136 pixel screen, else the name alone. nullptr when
    // no such interface file builds a controller.
    static std::shared_ptr<ui::ViewController> loadNibWithClassStr(const std::string& className);

    // ----- Images -----

    // An upright copy no larger than `maxSize` pixels (aspect kept).
    static ui::Image scaleAndRotateImage(const ui::Image& image, ui::Size maxSize);
    // 1 x 1 point of the colour.
    static ui::Image imageWithColor(const ui::Color& color);
    // White where the image is opaque, clear where it is clear.
    static ui::Image imageAlpha(const ui::Image& image);
    // A grey copy without alpha (transparent parts black).
    static ui::Image imageMono(const ui::Image& image);
    // The view rendered into an opaque image of its bounds at the screen's scale.
    static ui::Image makeAShotWithView(ui::View& view);
    // The size scaled (up or down) to fit the target, aspect kept.
    static ui::Size getScaleRect(ui::Size size, ui::Size targetSize);
    static ui::Color randomColor();

    // ----- Views and bars -----

    static void setNavBarBackGround(ui::NavigationBar& bar, std::string_view imageName);
    static void configNavigationBar(ui::NavigationBar& bar);
    static void configLayer(ui::Layer& layer, const ui::Rect& bounds);
    static void configAvatar(ui::View& view, const ui::Color& borderColor, double borderWidth);
    static void setTableViewBackgroundColor(ui::ViewController& controller);
    // The table controllers' table: "new_ditu.png", or "<name>.png", as its background.
    static void setTableViewBackgroundImage(ui::TableView& table);
    static void setTableViewBackgroundImage(ui::TableView& table, std::string_view name);
    static void setViewBackgroundColor(ui::ViewController& controller);
    // An empty footer, so no separators show below the last row.
    static void cleanCellFooter(ui::TableView& table);
    // A reused or new plain cell "EmptyCell" without selection highlight.
    static std::shared_ptr<ui::TableViewCell> emptyCellForTable(ui::TableView& table);
    // Width of the text in the font, wrapped within `height`; 0 for nil.
    static double calculateLabelWidth(const foundation::Value& text, const ui::Font& font, double height);
    // Height of the text in the font within `width`; 0 for nil.
    static double calculateLabelHeight(const foundation::Value& text, const ui::Font& font, double width);

    // ----- Class properties (through the class registry) -----

    // Property name -> declared class name of the object's own class ("" for scalars and
    // untyped objects); an empty dictionary for an unregistered class.
    static foundation::Value getClassPropertys(const foundation::Object& object);
    // Tells every property of that declared class to resign first responder.
    static void allTextResignFirstResponder(const foundation::Object& object, std::string_view className);

    // ----- Alerts and prompts -----

    // A system alert with one "OK" button, no delegate.
    static void showAlert(const std::string& message, const std::string& title);
    // The given prompt, or a new one over the owner's view (at least 100 x 100, shown at
    // least 1 second, a check mark as custom view), added on top.
    static std::shared_ptr<widgets::ProgressPrompt> progressHUD(std::shared_ptr<widgets::ProgressPrompt> hub,
                                                                ui::ViewController& owner);
    static void showProgressHUDWithMessage(const foundation::Value& message,
                                           const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                           ui::ViewController& owner);
    static void hideProgressHUD(bool animated, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                ui::ViewController& owner);
    static void showProgressHUDCompleteMessage(const foundation::Value& message,
                                               const std::shared_ptr<widgets::ProgressPrompt>& hub, int mode,
                                               ui::ViewController& owner);
    static void showProgressHUDWarningMessage(const foundation::Value& message,
                                              const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                              ui::ViewController& owner);
    static void showProgressHUDSuccessMessage(const foundation::Value& message,
                                              const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                              ui::ViewController& owner);
    static void showProgressHUDErrorMessage(const foundation::Value& message,
                                            const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                            ui::ViewController& owner);
};
