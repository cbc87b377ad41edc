#pragma once

#include <QList>
#include <QString>

// The unit list script's escapedForJSON handler as its text gives it: the
// replacedText calls it makes, in the order it makes them, its loops run out
// (HandlerReader builds it). Each call replaces one text in either the value
// as text or the text the calls before it left.
class JSONTextHandler {
public:
    struct Replacement {
        bool fromValue = false; // "theValue as text" rather than "theText"
        QString oldText;        // never empty
        QString newText;
    };

    JSONTextHandler() = default;
    explicit JSONTextHandler(QList<Replacement> replacements);

    // The handler's result for a value already joined to text: a boolean as
    // "true" or "false", an integer in decimal. The first replacement always
    // reads the value.
    QString apply(const QString& valueText) const;

private:
    static QString replacedText(const QString& text, const QString& oldText, const QString& newText);

    QList<Replacement> m_replacements;
};
