#include "UnitListText.h"

namespace {

const QString Record = QStringLiteral(R"({"name":"%1","ID":"%2","dimmable":"%3","value":"%4"})");
const QString True = QStringLiteral("true");
const QString False = QStringLiteral("false");
constexpr QChar Open = u'[';
constexpr QChar Separator = u',';
constexpr QChar Close = u']';

} // namespace

QString UnitListText::render(const QList<Unit>& units, const JSONTextHandler& jsonText)
{
    const Unit& last = units.last();
    QString text(Open);
    for (const Unit& unit : units) {
        if (unit.name.compare(last.name, Qt::CaseInsensitive) != 0)
            text += record(unit, jsonText) + Separator;
    }
    return text + record(last, jsonText) + Close;
}

// The handler gets each value as the host joins it to text: a boolean as
// "true" or "false", an integer in decimal.
QString UnitListText::record(const Unit& unit, const JSONTextHandler& jsonText)
{
    return Record.arg(jsonText.apply(unit.name), jsonText.apply(unit.id),
                      jsonText.apply(unit.dimmable ? True : False),
                      jsonText.apply(QString::number(unit.value)));
}
