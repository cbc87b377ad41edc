#pragma once

#include "JSONTextHandler.h"
#include "Unit.h"

#include <QList>
#include <QString>

// The text that the unit list script builds:
//
//   [{"name":"<name>","ID":"<ID>","dimmable":"true|false","value":"<level>"},...]
//
// Each value goes through the script's escapedForJSON handler as text. A
// unit whose name equals the last unit's name, case ignored, is passed over;
// the last unit's record always ends the list.
class UnitListText {
public:
    // units must not be empty: the script then fails before it builds anything.
    static QString render(const QList<Unit>& units, const JSONTextHandler& jsonText);

private:
    static QString record(const Unit& unit, const JSONTextHandler& jsonText);
};
