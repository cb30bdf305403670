// The Qt side of Dialogs: message boxes, input boxes and the folder picker as Qt dialogs (or,
// when a script answers them, through the scripted dialogs, so a run without an operator never
// waits), status-bar panel texts and the progress panel's visibility kept for the main window,
// and the message loop run once on request.
#pragma once

#include "platform/dialogs.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn::shell::ui {

class QtDialogs final : public platform::Dialogs {
public:
    // `scripted` (may be null) answers every box instead of the Qt dialogs.
    // Without a script, the boxes shown are written to the transcript file (VORN_TRANSCRIPT,
    // when set) as the scripted ones are: one line with the answer "(open)" when a box is
    // shown, one with the button that closed it when it is closed.
    explicit QtDialogs(std::unique_ptr<platform::ScriptedDialogs> scripted = nullptr);

    void setOwner(QWidget* owner) { owner_ = owner; }
    bool scripted() const { return scripted_ != nullptr; }

    platform::Answer msgBox(const platform::MessageBox& box) override;
    using Dialogs::msgBox;
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                        std::string_view defaultText,
                                        platform::Echo echo = platform::Echo::Normal) override;
    std::string browseFolder(std::string_view title, std::string_view startFolder) override;
    bool answersFromScript() const override { return scripted(); }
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

    // The close request: every box open now is closed as dismissed (as Escape closes it), and
    // from now on a box is not shown at all and answers as dismissed at once, so nothing the
    // operations still ask holds the shut-down.
    void dismissAll();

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
    bool dismissing_ = false;
    std::vector<QDialog*> shown_; // the real boxes open, innermost last
    std::string transcript_;

    // Shows the dialog modally unless the close request dismisses it; its exec() result, or
    // QDialog::Rejected when it was not shown.
    int show(QDialog& d, const std::string& title, const std::string& text, const char* kind);
    void transcribe(const std::string& title, const std::string& text, const char* kind,
                    const std::string& answer) const;
};

} // namespace vorn::shell::ui
