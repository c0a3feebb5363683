// The dialog of the quiet hours: a check box to use them and the start and end hours, with
// OK and Cancel. OK is refused while the two hours are the same. GUI thread only.
#pragma once

#include "quiet_hours.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace chimora {

class QuietHoursDialog final : public QDialog {
    Q_OBJECT

public:
    // Shows `current`, or 22 to 07 unchecked when there are none.
    QuietHoursDialog(const std::optional<QuietHours>& current, QWidget* owner);

    // What the dialog shows now: none when the check box is off.
    std::optional<QuietHours> chosen() const;

    QCheckBox* useBox() const { return use_; }
    QSpinBox* startBox() const { return start_; }
    QSpinBox* endBox() const { return end_; }
    QPushButton* okButton() const { return ok_; }

private:
    QSpinBox* hourBox();
    void updateState();

    QCheckBox* use_;
    QSpinBox* start_;
    QSpinBox* end_;
    QLabel* sameHours_;
    QPushButton* ok_;
};

} // namespace chimora
