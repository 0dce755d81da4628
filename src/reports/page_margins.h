#pragma once
// The page margins of every printed report: four program settings (registry values) holding
// decimal numbers of inches, shared by all users.

#include <QString>
#include <array>

#include "reports/engine/report.h"

namespace pelmora::reports {

// The setting names, in the order the margins are applied: top, left, right, bottom.
inline const std::array<QString, 4> kPageMarginSettings{
    QStringLiteral("PageMarginUp"), QStringLiteral("PageMarginLeft"),
    QStringLiteral("PageMarginRight"), QStringLiteral("PageMarginDown")};

// The margin used when a setting is empty or missing; it is never written back.
inline const QString kDefaultPageMargin = QStringLiteral("0.15");

// The stored text of one margin setting, or kDefaultPageMargin when it is empty or missing.
QString PageMarginText(const QString& setting);

// Sets the page's margins from the settings, top, left, right and bottom in this order. A text
// that is not a decimal number counts as the default; a negative number leaves that margin as
// the page had it.
void ApplyStoredPageMargins(PageSetup& page);

}  // namespace pelmora::reports
