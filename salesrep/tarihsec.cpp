/*
 * Shows a small tool dialog with one or two calendar date pickers and a "Seç" button that accepts
 * it. Callers read the chosen days through tarih1 and tarih2 after the dialog runs, and can call
 * tekTarih first to hide the second picker. Each time it is shown, it centres itself over its
 * owner's window.
 */
#include "salesrep/tarihsec.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace varo::temsilci {

Ttarihsec::Ttarihsec(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("tarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    auto *l = new QGridLayout(this);
    // Both pickers are built the same way. Each starts on today's date, has a calendar popup and
    // shows days as dd.MM.yyyy.
    auto picker = [this](const char *ad) {
        auto *p = new QDateEdit(QDate::currentDate(), this);
        p->setObjectName(QLatin1String(ad));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        p->setMinimumWidth(160);
        return p;
    };
    Label1 = new QLabel(QStringLiteral("Tarih 1:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = picker("DateTimePicker1");
    // The second label carries the same caption as the first.
    Label2 = new QLabel(QStringLiteral("Tarih 1:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTimePicker2 = picker("DateTimePicker2");
    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button it also responds to Enter. Closing the dialog any other way rejects
    // it, so only this button yields Accepted.
    Button1->setDefault(true);
    l->addWidget(Label1, 0, 0);
    l->addWidget(DateTimePicker1, 0, 1);
    l->addWidget(Label2, 1, 0);
    l->addWidget(DateTimePicker2, 1, 1);
    l->addWidget(Button1, 2, 0, 1, 2, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Only the widgets are hidden. tarih2 still returns the second picker's date, which stays today
// unless it was changed.
void Ttarihsec::tekTarih()
{
    Label2->hide();
    DateTimePicker2->hide();
}

QDate Ttarihsec::tarih1() const { return DateTimePicker1->date(); }
QDate Ttarihsec::tarih2() const { return DateTimePicker2->date(); }

void Ttarihsec::showEvent(QShowEvent *e)
{
    // The size is settled first, so that rect() below gives the final size used for centring.
    adjustSize();
    const QWidget *p = parentWidget() ? parentWidget()->window() : nullptr;
    // The owner's top-level window is used when there is one; otherwise the screen's free area.
    // With neither, the rectangle is invalid and the dialog stays where it is.
    const QRect alan = p ? p->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (alan.isValid())
        move(alan.center() - rect().center());
    QDialog::showEvent(e);
}

}  // namespace varo::temsilci
