#pragma once
// Whether a grid's captions show whole, judged by Qt's own text layout with
// the header's font: every word on one line within the section (beside its
// filter button), and the wrapped caption within the header's height, less
// the room of the sort mark above it on the sorted column.

#include "grid/gridview.h"

#include <QFontMetrics>
#include <QStringList>

namespace testsupport {

inline QStringList kesikBasliklar(const varo::GridView &g)
{
    QStringList kesik;
    const varo::GridHeader *h = g.header();
    const QFontMetrics fm(h->font());
    for (int c = 0; c < g.columns().size(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString baslik = g.columns()[c].caption;
        if (baslik.isEmpty())
            continue;
        const int yer = h->sectionSize(c) - 6 - (h->filterButtons() ? 14 : 0);
        bool sigar = yer > 0;
        for (const QString &kelime : baslik.split(u' ', Qt::SkipEmptyParts))
            sigar = sigar && fm.horizontalAdvance(kelime) <= yer;
        const bool sirali = h->isSortIndicatorShown() && h->sortIndicatorSection() == c;
        if (sigar)
            sigar = fm.boundingRect(QRect(0, 0, yer, 1000), int(Qt::AlignCenter) | Qt::TextWordWrap, baslik).height()
                <= h->height() - 2 - (sirali ? 5 : 0);
        if (!sigar)
            kesik << QStringLiteral("%1 (%2 x %3 px)").arg(baslik).arg(h->sectionSize(c)).arg(h->height());
    }
    return kesik;
}

}  // namespace testsupport
