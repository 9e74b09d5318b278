#pragma once
// The small date dialog of the reports: one or two days and "Seç".

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace varo::temsilci {

class Ttarihsec : public QDialog {
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *owner = nullptr);

    // Hides the second date for the reports that take one day.
    void tekTarih();

    QDate tarih1() const;
    QDate tarih2() const;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QPushButton *Button1 = nullptr;  // "Seç"

protected:
    void showEvent(QShowEvent *e) override;
};

}  // namespace varo::temsilci
