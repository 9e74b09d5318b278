#pragma once

// What a screen reader hears for each field a user types into: the name the
// desktop's accessibility interface gives it.

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace varo::testsupport {

// Names of the text and number inputs under `w`, in creation order; a field
// without a name shows as "<objectName>: no name". A spin box's own edit is
// part of the spin box and not counted apart.
inline QStringList erisimAdlari(QWidget *w)
{
    QStringList adlar;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        const bool yazilir = qobject_cast<QAbstractSpinBox *>(c)
                             || (qobject_cast<QLineEdit *>(c) && !qobject_cast<QAbstractSpinBox *>(c->parentWidget()));
        if (!yazilir)
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
        const QString ad = a ? a->text(QAccessible::Name).trimmed() : QString();
        adlar << (ad.isEmpty() ? c->objectName() + QStringLiteral(": no name") : ad);
    }
    return adlar;
}

}  // namespace varo::testsupport
