// frmCOM on the main window: the orders panel's controls over the OrdersPanel data. The panel
// is never shown; the form follows the data (lists reloaded, fields set) and hands the
// operator's edits, the combo choice and the "?" button back to it.
#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorn::backoffice {
class OrdersPanel;
}

namespace vorn::backoffice::ui {

class OrdersPanelForm final : public QWidget {
    Q_OBJECT
public:
    OrdersPanelForm(OrdersPanel& panel, QWidget* parent = nullptr);
    ~OrdersPanelForm() override;

    // The controls from the panel's data.
    void refresh();

private:
    QLineEdit* box(const char* name, bool locked);

    OrdersPanel& panel_;
    QLineEdit *txtCOM_ = nullptr, *txtCLI_ = nullptr, *txtSLA_ = nullptr, *txtOPE_ = nullptr,
              *txtLAV_ = nullptr, *txtDES_ = nullptr;
    QComboBox* cmbCLI_ = nullptr;
    QPushButton* cmdJSON_ = nullptr;
};

} // namespace vorn::backoffice::ui
