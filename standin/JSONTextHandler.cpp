#include "JSONTextHandler.h"

JSONTextHandler::JSONTextHandler(QList<Replacement> replacements)
    : m_replacements(std::move(replacements))
{
}

QString JSONTextHandler::apply(const QString& valueText) const
{
    QString text;
    for (const Replacement& r : m_replacements)
        text = replacedText(r.fromValue ? valueText : text, r.oldText, r.newText);
    return text;
}

// The script's replacedText splits the text at the old text with the text
// item delimiters and joins the pieces with the new one: every occurrence,
// left to right, none overlapping, case as it is.
QString JSONTextHandler::replacedText(const QString& text, const QString& oldText, const QString& newText)
{
    return QString(text).replace(oldText, newText, Qt::CaseSensitive);
}
