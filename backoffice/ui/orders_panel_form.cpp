/*
 * Ties a column of Qt controls to an OrdersPanel in both directions. Typing, a combo choice and
 * the button write into the panel or call its handlers; the panel's changed callback runs
 * refresh(), which copies fields and rows back. The inward path listens only to signals Qt raises
 * for operator actions, so a refresh does not echo into the panel.
 */
#include "backoffice/ui/orders_panel_form.h"

#include "backoffice/orders_panel.h"

#include "shell/ui/qt_text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vorn::backoffice::ui {

using shell::ui::cp;
using shell::ui::qs;

OrdersPanelForm::OrdersPanelForm(OrdersPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel) {
    setObjectName("frmCOM");
    auto* form = new QFormLayout(this);
    txtCOM_ = box("txtCOM", true);
    txtCLI_ = box("txtCLI", true);
    cmbCLI_ = new QComboBox(this);
    cmbCLI_->setObjectName("cmbCLI");
    txtSLA_ = box("txtSLA", false);
    txtOPE_ = box("txtOPE", false);
    txtLAV_ = box("txtLAV", false);
    txtDES_ = box("txtDES", false);
    cmdJSON_ = new QPushButton("?", this);
    cmdJSON_->setObjectName("cmdJSON");
    form->addRow(qs("ultima commessa:"), txtCOM_);
    form->addRow(qs("id cliente: "), txtCLI_);
    form->addRow(qs("cliente:"), cmbCLI_);
    form->addRow(qs("SLA:"), txtSLA_);
    form->addRow(qs("operatore:"), txtOPE_);
    form->addRow(qs("lavoro:"), txtLAV_);
    form->addRow(qs("descrizione:"), txtDES_);
    form->addRow(cmdJSON_);

    connect(cmdJSON_, &QPushButton::clicked, this, [this] { panel_.cmdJSON_Click(); });
    // Rows are added in the panel's own order, so the combo index is also the panel's row index.
    // The selection is set before the click handler runs, so the handler finds the new row
    // selected.
    connect(cmbCLI_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (i >= 0 && static_cast<size_t>(i) < panel_.cmbCLI.count()) {
            panel_.cmbCLI.select(static_cast<size_t>(i));
            panel_.cmbCLI_Click();
        }
    });
    // One connector serves the four editable boxes through a pointer to member. It uses textEdited
    // rather than textChanged because setText() in refresh() raises only the latter.
    auto edits = [this](QLineEdit* e, std::string OrdersPanel::*field) {
        connect(e, &QLineEdit::textEdited, this,
                [this, field](const QString& t) { panel_.*field = cp(t); });
    };
    edits(txtSLA_, &OrdersPanel::txtSLA);
    edits(txtOPE_, &OrdersPanel::txtOPE);
    edits(txtLAV_, &OrdersPanel::txtLAV);
    edits(txtDES_, &OrdersPanel::txtDES);

    panel_.changed = [this] { refresh(); };
    refresh();
    hide(); // the panel is never shown
}

// The callback captures this form, so it is cleared here; the panel must therefore outlive the
// form.
OrdersPanelForm::~OrdersPanelForm() { panel_.changed = nullptr; }

QLineEdit* OrdersPanelForm::box(const char* name, bool locked) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(locked);
    return e;
}

void OrdersPanelForm::refresh() {
    auto set = [](QLineEdit* e, const std::string& v) {
        const QString t = qs(v);
        // setText() moves the caret to the end, so an unchanged box is left alone and typing in
        // mid-text is not disturbed.
        if (e->text() != t)
            e->setText(t);
    };
    set(txtCOM_, panel_.txtCOM);
    set(txtCLI_, panel_.txtCLI);
    set(txtSLA_, panel_.txtSLA);
    set(txtOPE_, panel_.txtOPE);
    set(txtLAV_, panel_.txtLAV);
    set(txtDES_, panel_.txtDES);
    // Clearing and refilling moves the current index; the blocker keeps those signals in until the
    // function returns.
    const QSignalBlocker block(cmbCLI_);
    cmbCLI_->clear();
    for (const auto& row : panel_.cmbCLI.rows())
        cmbCLI_->addItem(qs(row.text()), QVariant::fromValue<qlonglong>(row.itemData));
    if (const auto sel = panel_.cmbCLI.selected())
        cmbCLI_->setCurrentIndex(static_cast<int>(*sel));
}

} // namespace vorn::backoffice::ui
