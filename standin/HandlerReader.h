#pragma once

#include "ExpressionReader.h"
#include "JSONTextHandler.h"

#include <QStringList>

// Reads the handlers that open the unit list script and carries out
// escapedForJSON's steps as the host would, once for all values: the
// replacedText calls they make become a JSONTextHandler.
//
//   on escapedForJSON(theValue)
//   set savedDelimiters to AppleScript's text item delimiters
//   statement...
//   set AppleScript's text item delimiters to savedDelimiters
//   return theText
//   end escapedForJSON
//   the lines of ScriptLines::ReplacedTextHandler
//
//   statement := "set" "theText" "to" "replacedText" "(" source "," expression "," expression ")"
//              | "repeat" "with" name "from" expression "to" expression
//                statement... "end" "repeat"
//   source    := "theValue" "as" "text" | "theText"
//
// The expressions are ExpressionReader's; the other lines are fixed, and the
// meaning of replacedText is JSONTextHandler's. A loop reads its lines anew
// for each value of its variable, so that each line is read in the loop
// variables' values. Anything the host would refuse or run otherwise than
// this reading throws UnknownScript: theText read before a step sets it, an
// empty old text (the host splits a text into its characters at it), a loop
// that runs no time (its lines would go unread), a loop variable named like a
// word of the script, more than MaxRuns loop rounds and steps, or loops
// nested deeper than MaxLoopNesting.
class HandlerReader {
public:
    // Reads the handlers at the start of lines; count becomes the number of
    // lines they take.
    static JSONTextHandler read(const QStringList& lines, qsizetype& count);

private:
    explicit HandlerReader(const QStringList& lines);

    void expectLine(QStringView line);
    // Reads statements up to the end of the handler's steps or, in a loop,
    // up to and with its "end repeat".
    void runStatements(bool inLoop);
    void runLoop(ExpressionReader& reader);
    void runStep(ExpressionReader& reader);
    bool readSource(ExpressionReader& reader) const;
    QString loopVariable(ExpressionReader& reader) const;
    void countRun();
    QStringView currentLine() const;

    const QStringList& m_lines;
    qsizetype m_next = 0;
    ExpressionReader::Variables m_variables;
    QList<JSONTextHandler::Replacement> m_replacements;
    int m_runs = 0;
};
