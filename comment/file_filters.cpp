/*
 * Splits a Windows filter string at its bars and joins each description with its patterns into one
 * Qt name filter, the semicolons between patterns becoming spaces.
 */
#include "file_filters.h"

#include <QString>

namespace comment {

namespace {

QString QtPatterns(const QString& windowsPatterns) {
    QStringList patterns;
    for (const QString& pattern : windowsPatterns.split(u';', Qt::SkipEmptyParts)) {
        patterns << (pattern.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*")
                                                                : pattern.trimmed());
    }
    return patterns.join(u' ');
}

}  // namespace

// "A|*.H;*.C||" splits into "A", "*.H;*.C" and two empty parts: index 0 gives "A (*.H *.C)", index
// 2 stops. A last description without a pattern is dropped.
QStringList QtNameFilters(std::string_view windowsFilter) {
    const QStringList parts =
        QString::fromUtf8(windowsFilter.data(), static_cast<qsizetype>(windowsFilter.size()))
            .split(u'|');
    QStringList filters;
    // Description and pattern alternate; the list ends at the first empty description.
    for (qsizetype index = 0; index + 1 < parts.size() && !parts[index].isEmpty(); index += 2) {
        filters << parts[index] + QStringLiteral(" (") + QtPatterns(parts[index + 1]) +
                       QStringLiteral(")");
    }
    return filters;
}

}  // namespace comment
