#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace varo::sepet {

// "Sipariş Onay": the order summary and the question, nothing more.
class TONAYSIP : public QDialog {
    Q_OBJECT
public:
    explicit TONAYSIP(QWidget *parent = nullptr);

    QLabel *Label2 = nullptr;  // the summary, fixed-pitch so its colons line up
    QLabel *Label1 = nullptr;
    QPushButton *Evet = nullptr;
    QPushButton *Hayir = nullptr;
};

}  // namespace varo::sepet
