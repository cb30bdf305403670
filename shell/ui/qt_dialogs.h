// The Qt side of Dialogs: message boxes, input boxes and the folder picker as Qt dialogs (or,
// when a script answers them, through the scripted dialogs, so a run without an operator never
// waits), status-bar panel texts and the progress panel's visibility kept for the main window,
// and the message loop run once on request.
#pragma once

#include "platform/dialogs.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vorn::shell::ui {

class QtDialogs final : public platform::Dialogs {
public:
    // `scripted` (may be null) answers every box instead of the Qt dialogs.
    explicit QtDialogs(std::unique_ptr<platform::ScriptedDialogs> scripted = nullptr);

    void setOwner(QWidget* owner) { owner_ = owner; }
    bool scripted() const { return scripted_ != nullptr; }

    platform::Answer msgBox(const platform::MessageBox& box) override;
    using Dialogs::msgBox;
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                        std::string_view defaultText) override;
    std::string browseFolder(std::string_view title, std::string_view startFolder) override;
    void processEvents() override;
    void setStatusText(int panel, std::string_view text) override;
    std::string statusText(int panel) const override;
    void showProgressPanel(bool visible) override;
    bool progressPanelVisible() const override { return progressVisible_; }
    void setBusyCursor(bool busy) override;

    // While a hold is alive the message loop does not run on request: Qt is inside its own
    // event handling (a show, a resize), where running other events could pull widgets away.
    class Hold {
    public:
        explicit Hold(QtDialogs& d) : d_(d) { ++d_.pumping_; }
        ~Hold() { --d_.pumping_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QtDialogs& d_;
    };

    // Boxes open at this moment (timer ticks hold back while one is).
    int openBoxes() const { return openBoxes_; }

    // The window follows panel texts and the progress panel through these.
    std::function<void(int panel)> onStatusText;
    std::function<void(bool visible)> onProgressPanel;
    // The operator closed the progress panel by hand.
    void progressPanelClosed() { progressVisible_ = false; }

private:
    std::unique_ptr<platform::ScriptedDialogs> scripted_;
    QWidget* owner_ = nullptr;
    std::array<std::string, 13> status_{};
    bool progressVisible_ = false;
    bool busy_ = false;
    int openBoxes_ = 0;
    int pumping_ = 0;
};

} // namespace vorn::shell::ui
