// `list`: one line per sheet, as the home screen loads them.
#include "cli_command.h"

#include "repositories/athlete_repository.h"

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

// A field of a tab-separated line: tabs and line breaks typed into a sheet become spaces.
QString field(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

void listSheets(const Invocation &invocation)
{
    for (const SheetSummary &sheet : AthleteRepository().summaries()) {
        invocation.out << QStringList { field(sheet.id), field(sheet.displayName()),
            sheetDateText(sheet.sheetDate().date()), field(sheet.authorName()), sheet.isImported ? u"1"_s : u"0"_s }
                              .join(u'\t')
                       << u'\n';
    }
    invocation.out.flush();
}

} // namespace

Command listCommand()
{
    return {
        .name = u"list"_s,
        .summary = u"Elenca le schede: identificativo, nome, data, autore, importata (1/0), separati da tabulazioni"_s,
        .run = listSheets,
        .onlyReads = true,
    };
}

} // namespace velmora::cli
