#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace karven::gui::test {

// The texts of an SVG picture, in the order drawn (empty on a parse error).
inline QStringList SvgTexts(const QByteArray& svg) {
  QStringList texts;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
      texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
  }
  return xml.hasError() ? QStringList() : texts;
}

// The numbers among the texts (the tick labels) with more than two significant
// digits, as an evenly split axis writes them (11.65, 0.0001763); *count the
// numbers seen.
inline QStringList UnroundNumbers(const QStringList& texts, int* count) {
  QStringList unround;
  *count = 0;
  for (const QString& text : texts) {
    bool number = false;
    text.toDouble(&number);
    if (!number) continue;
    ++*count;
    QString digits = text.section(QLatin1Char('e'), 0, 0);
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    if (digits.size() > 2) unround << text;
  }
  return unround;
}

}  // namespace karven::gui::test
