/*
 * Lets the user edit or turn off quiet hours. The constructor builds the widgets, fills them from
 * the current setting (or 22 to 07 unchecked), and connects the check box and both spin boxes to
 * updateState. updateState keeps the spin boxes' enabled state, the warning label and the OK
 * button consistent. The caller runs exec() and then reads chosen().
 */
#include "quiet_hours_dialog.h"

#include "window_texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace chimora {
namespace {

// Offered when no quiet hours are set: the night, from 22:00 to 07:00.
constexpr QuietHours SUGGESTED{22, 7};

// Looks up dialog texts in SETTINGS_CONTEXT, so English users see chimora_en.qm's text and
// Japanese users see the source.
QString text(const char* source) { return translated(SETTINGS_CONTEXT, source); }

// An hour with two digits, as the settings file writes it: 07, not 7.
class HourSpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads to two digits with '0', so 7 shows as "07" and 23 stays "23".
    QString textFromValue(int value) const override {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
};

} // namespace

// Members are initialized in declaration order: use_, start_, end_, sameHours_, ok_. Every widget
// is parented to the dialog, which deletes them with it.
QuietHoursDialog::QuietHoursDialog(const std::optional<QuietHours>& current, QWidget* owner)
    : QDialog(owner), use_(new QCheckBox(text(QUIET_USE_TEXT), this)), start_(hourBox()),
      end_(hourBox()), sameHours_(new QLabel(text(QUIET_SAME_HOURS_TEXT), this)),
      ok_(new QPushButton(text(OK_TEXT), this)) {
    setWindowTitle(text(QUIET_DIALOG_TITLE));
    // With no current quiet hours, the boxes still show 22 and 07 but stay unchecked and disabled.
    const QuietHours shown = current.value_or(SUGGESTED);
    use_->setChecked(current.has_value());
    start_->setValue(shown.startHour);
    end_->setValue(shown.endHour);
    auto* cancel = new QPushButton(text(CANCEL_TEXT), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(use_, &QCheckBox::toggled, this, &QuietHoursDialog::updateState);
    connect(start_, &QSpinBox::valueChanged, this, &QuietHoursDialog::updateState);
    connect(end_, &QSpinBox::valueChanged, this, &QuietHoursDialog::updateState);

    auto* layout = new QGridLayout(this);
    auto* explanation = new QLabel(text(QUIET_EXPLANATION), this);
    explanation->setTextFormat(Qt::PlainText);
    layout->addWidget(explanation, 0, 0, 1, 4);
    layout->addWidget(use_, 1, 0, 1, 4);
    layout->addWidget(new QLabel(text(QUIET_FROM_TEXT), this), 2, 0);
    layout->addWidget(start_, 2, 1);
    layout->addWidget(new QLabel(text(QUIET_UNTIL_TEXT), this), 2, 2);
    layout->addWidget(end_, 2, 3);
    layout->addWidget(sameHours_, 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 4, 0, 1, 4);
    // The connected signals fire only on changes, so one call here sets the initial state. For
    // example, with 05 to 05 checked, the warning shows and OK starts disabled.
    updateState();
}

std::optional<QuietHours> QuietHoursDialog::chosen() const {
    if (!use_->isChecked()) return std::nullopt;
    return QuietHours{start_->value(), end_->value()};
}

QSpinBox* QuietHoursDialog::hourBox() {
    auto* box = new HourSpinBox(this);
    box->setRange(0, 23);
    // Stepping up from 23 goes to 00 and down from 00 goes to 23, which suits spans that cross
    // midnight.
    box->setWrapping(true);
    box->setSuffix(text(QUIET_HOUR_SUFFIX));
    return box;
}

// The hours count only while the box is checked; equal hours would name no span at all.
void QuietHoursDialog::updateState() {
    const bool used = use_->isChecked();
    start_->setEnabled(used);
    end_->setEnabled(used);
    const bool sameHours = used && start_->value() == end_->value();
    sameHours_->setVisible(sameHours);
    ok_->setEnabled(!sameHours);
}

} // namespace chimora
