#pragma once

#include "StandinError.h"

// A script this host does not understand, or a unit list script whose
// handler it cannot run as written.
class UnknownScript : public StandinError {
public:
    UnknownScript()
        : StandinError(QStringLiteral("Halvory does not understand this script."))
    {
    }
};
