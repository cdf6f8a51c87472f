#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/native_view_list.h"
#include "platform/types.h"

namespace platform {

class Platform;
class Group;
class DisplayObject;

// Phones draw alerts, text fields and web views natively, above everything
// the game draws. Here they are stand-ins made of display objects, in one
// group that is kept on top of the stage root (checked every frame): web
// views at the bottom, text fields above them, alerts on top. The group
// exists only while something native is shown. Headless and desktop runs
// share these stand-ins, so both take touches the same way.
class NativeOverlay {
  public:
    enum class Layer { WebViews = 0, TextFields = 1, Alerts = 2 };

    explicit NativeOverlay(Platform& platform);
    ~NativeOverlay();
    NativeOverlay(const NativeOverlay&) = delete;
    NativeOverlay& operator=(const NativeOverlay&) = delete;

    // The layer's group, creating the overlay when it is missing.
    std::shared_ptr<Group> layer(Layer which);
    // Raises the overlay above anything added since, and drops it when empty.
    void keepOnTop();

    Platform& platform() { return platform_; }

  private:
    Platform& platform_;
    std::shared_ptr<Group> root_;
    std::array<std::shared_ptr<Group>, 3> layers_;
    int pumpId_ = 0;
};

// ---------------------------------------------------------------- alerts

using AlertHandle = Handle<struct AlertTag>;

struct OpenAlert {
    AlertHandle handle;
    std::string title, message;
    std::vector<std::string> buttons;
};

// Modal alerts with one or two buttons. Several may be open: the oldest is
// the one in front (the later ones wait behind it), and it is the one that
// open() lists first and answer(index) answers.
//
// Answering closes the alert at once; its completion runs in the
// completions step of the next frame with the button's number from 1.
// Cancelling closes it without calling the completion.
class Alerts {
  public:
    using Completion = std::function<void(int buttonIndex)>;

    Alerts(Platform& platform, NativeOverlay& overlay);
    ~Alerts();
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // No buttons gives one "OK".
    AlertHandle show(const std::string& title, const std::string& message,
                     std::vector<std::string> buttons, Completion onComplete);
    void cancel(AlertHandle handle);

    std::vector<OpenAlert> open() const;
    bool isOpen(AlertHandle handle) const;
    // False when the alert is not open or has no such button.
    bool answer(AlertHandle handle, int buttonIndex);
    bool answer(int buttonIndex);  // the alert in front

  private:
    struct Entry {
        OpenAlert info;
        Completion onComplete;
        std::shared_ptr<Group> view;
    };
    void build(Entry& e);
    void close(std::size_t index);

    Platform& platform_;
    NativeOverlay& overlay_;
    std::vector<Entry> open_;  // oldest first
    std::uint64_t nextId_ = 1;
};

// ---------------------------------------------------------------- text fields

enum class KeyboardType { Default, Number, Url };
enum class TextInputPhase { Began, Editing, Submitted, Ended };

using TextFieldHandle = Handle<struct TextFieldTag>;

struct TextInputEvent {
    TextInputPhase phase = TextInputPhase::Editing;
    TextFieldHandle field;
    std::string text;  // the field's text at the event
};

struct TextFieldOptions {
    double x = 160, y = 240;  // centre, in stage points
    double width = 200, height = 32;
    double fontSize = 16;
    Color textColor{0, 0, 0, 255};
    std::string text;  // initial text
    // A hint for the phone's keyboard; the desktop keyboard types anything.
    KeyboardType keyboard = KeyboardType::Default;
};

// Single-line text fields. One field at a time has the keyboard focus;
// typing goes there. Events reach the listener in the completions step of
// the frame: Began when the field gains focus, Editing after each change,
// Submitted on Return, Ended when it loses focus (the text stays).
// Removing a field sends nothing.
class TextFields {
  public:
    using Listener = std::function<void(const TextInputEvent&)>;

    TextFields(Platform& platform, NativeOverlay& overlay);
    ~TextFields();
    TextFields(const TextFields&) = delete;
    TextFields& operator=(const TextFields&) = delete;

    TextFieldHandle create(const TextFieldOptions& options, Listener listener);
    void remove(TextFieldHandle field);
    bool exists(TextFieldHandle field) const;
    std::vector<TextFieldHandle> fields() const;
    // The field's current options (position, text, ...), nothing once removed.
    std::optional<TextFieldOptions> info(TextFieldHandle field) const;
    std::string text(TextFieldHandle field) const;
    // Moves the field's centre.
    void move(TextFieldHandle field, double x, double y);

    // Gives the keyboard to the field; an empty handle releases it.
    void setFocus(TextFieldHandle field);
    void releaseFocus() { setFocus(TextFieldHandle{}); }
    TextFieldHandle focused() const { return focus_; }

    // Typing into the focused field (the headless caller, or the desktop
    // keyboard). Each is false when no field has the focus.
    bool type(const std::string& utf8);
    bool backspace();  // removes the last character
    bool submit();     // Return
    // Text an input method is composing (shown, not yet part of the text).
    bool setComposition(const std::string& utf8);
    const std::string& composition() const { return composition_; }

    // Desktop: each SDL_Event the backend polls (as a pointer to it; the
    // service registers this with the backend's event hook). Text input, IME
    // composition, Backspace and Return go to the focused field; true means
    // the event was used.
    bool handleSdlEvent(const void* sdlEvent);

  private:
    struct Field {
        TextFieldHandle handle;
        TextFieldOptions options;
        Listener listener;
        std::shared_ptr<Group> view;
    };
    void emit(const Field& f, TextInputPhase phase);
    void redraw(Field& f);
    void setKeyboard(bool on);

    Platform& platform_;
    NativeOverlay& overlay_;
    NativeViewList<Field, TextFieldHandle> fields_;
    TextFieldHandle focus_;
    std::string composition_;
    bool keyboardOn_ = false;
    int hookId_ = 0;
    std::shared_ptr<int> token_;  // lets queued events see that the service is gone
};

// ---------------------------------------------------------------- web views

using WebViewHandle = Handle<struct WebViewTag>;

struct WebUrlEvent {
    WebViewHandle view;
    std::string url;
};

struct WebViewInfo {
    WebViewHandle handle;
    Bounds bounds;
    std::string url;  // the page shown; empty before any load
    struct Navigation {
        std::string url;
        bool stopped = false;  // the listener stopped this load
    };
    std::vector<Navigation> navigations;  // every address it was asked to load, in order
};

// What a web view shows of a page: its headings, texts and links in order.
struct WebPageBlock {
    enum class Kind { Heading, Text, Link } kind = Kind::Text;
    int level = 0;  // a heading's 1 to 3
    std::string text;
    std::string href;  // a link's address as the page writes it
    bool operator==(const WebPageBlock&) const = default;
};
struct WebPageReading {
    std::string title;
    std::vector<WebPageBlock> blocks;
};
// A plain reading of an HTML page: h1 to h3, paragraphs, list items, line breaks and links,
// entities decoded, white space folded; scripts, styles and every other tag left out.
WebPageReading readWebPage(std::string_view html);
// A link's address against the page's: absolute ones as they are, "/x" on the page's host,
// anything else beside the page (its query and fragment left out).
std::string resolveWebLink(const std::string& page, const std::string& href);

// Web views. The listener is asked about every address the view is to load,
// the first one (from request()) included; returning false stops that load.
// It is called in the completions step of the frame and may remove the
// view. There is no browser engine here: the view is a panel that shows the
// address and its navigations, and headless callers inject the addresses a
// page would ask for with navigate(). With pages shown (setShowsPages), a
// load fetches the page and the panel shows its reading instead, each link
// a touch that asks for its address.
class WebViews {
  public:
    using Listener = std::function<bool(const WebUrlEvent&)>;

    WebViews(Platform& platform, NativeOverlay& overlay);
    ~WebViews();
    WebViews(const WebViews&) = delete;
    WebViews& operator=(const WebViews&) = delete;

    // (x, y) is the centre, in stage points.
    WebViewHandle create(double x, double y, double width, double height, Listener listener);
    void request(WebViewHandle view, const std::string& url);
    void remove(WebViewHandle view);
    bool exists(WebViewHandle view) const;

    // The page asks to load an address (a link, a redirect).
    bool navigate(WebViewHandle view, const std::string& url);
    void setShowsPages(bool on) { showsPages_ = on; }
    std::vector<WebViewInfo> open() const;
    std::optional<WebViewInfo> info(WebViewHandle view) const;

  private:
    struct View {
        WebViewHandle handle;  // also in info, which callers get
        WebViewInfo info;
        Listener listener;
        std::shared_ptr<Group> view;  // the panel
        std::optional<WebPageReading> page;
        bool pageFailed = false;
    };
    void ask(WebViewHandle h, const std::string& url);
    void fetch(WebViewHandle h, const std::string& url);
    void redraw(View& v);
    void drawPage(View& v, Group& g, double w, double h);

    Platform& platform_;
    NativeOverlay& overlay_;
    NativeViewList<View, WebViewHandle> views_;
    bool showsPages_ = false;
    std::shared_ptr<int> token_;  // lets queued events see that the service is gone
};

// ---------------------------------------------------------------- device browser

// The device browser. Every address is recorded; it is really opened (with
// the desktop's opener, xdg-open, given the address as one argument, no
// shell) only when allowed and only for http and https addresses.
class Browser {
  public:
    explicit Browser(bool mayOpen = false) : mayOpen_(mayOpen) {}
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // True when the address is one a browser may open (whether or not it was
    // really opened).
    bool open(const std::string& url);
    const std::vector<std::string>& opened() const { return opened_; }

    void setMayOpen(bool on) { mayOpen_ = on; }
    bool mayOpen() const { return mayOpen_; }

    static bool isWebAddress(const std::string& url);

  private:
    void reap();

    bool mayOpen_;
    std::vector<std::string> opened_;
    std::vector<pid_t> children_;
};

}  // namespace platform
