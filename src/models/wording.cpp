/*
 * Builds the Italian count messages, choosing singular or plural wording from each count.
 */
#include "models/wording.h"

namespace velmora::wording {

using namespace Qt::StringLiterals;

QString sheetCount(qsizetype count)
{
    return count == 1 ? u"1 scheda"_s : u"%1 schede"_s.arg(count);
}

QString importCounts(qsizetype added, qsizetype present)
{
    // The later arg calls fill %3 and %4 in turn: added 1 and present 2 give "1 scheda nuova, 2
    // già presenti".
    return u"%1 %2, %3 %4"_s.arg(sheetCount(added), added == 1 ? u"nuova"_s : u"nuove"_s)
        .arg(present)
        .arg(present == 1 ? u"già presente"_s : u"già presenti"_s);
}

QString nothingNew(qsizetype present)
{
    // A count of 0 takes the plural branch.
    return present == 1 ? u"Nessuna scheda nuova: l’unica scheda è già presente"_s
                        : u"Nessuna scheda nuova: tutte le %1 schede sono già presenti"_s.arg(present);
}

} // namespace velmora::wording
