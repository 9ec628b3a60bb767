#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;

// The report's plain texts as glyphs of one font, gathered for a page and drawn
// with one glyph run. A PDF engine writes a few hundred bytes of setup for every
// text it is handed, and QPainter::drawText lays out and shapes every text anew:
// for a report of a million cells that was most of its time. The glyphs are the
// ones Qt's text layout gives and sit where it puts them: amounts, dates and
// account numbers are put together from the shaped pairs of their characters,
// other texts are shaped once and kept.
class ReportGlyphs
{
public:
    // `font` as it will be drawn on `device`.
    ReportGlyphs(const QFont &font, QPaintDevice *device);

    // Adds a text at the top of `box` (device units), at its left or right edge.
    // False when the text cannot be drawn as glyphs of the font (a character from
    // another font, an alignment other than left or right): draw it as text.
    bool add(const QString &text, const QRectF &box, Qt::Alignment alignment);

    // Draws what was added since the last time, and forgets it.
    void draw(QPainter &painter);

private:
    struct Shaped
    {
        QList<quint32> glyphs;
        QList<double> x; // each glyph's left, from the text's start
        double width = 0;
        bool drawable = false;
    };

    Shaped shape(const QString &text) const;
    bool composable(const QString &text) const;
    bool addComposed(const QString &text, const QRectF &box, Qt::Alignment alignment);
    bool addShaped(const Shaped &shaped, const QRectF &box, Qt::Alignment alignment);
    void learnPairs(const QString &characters);
    double left(double width, const QRectF &box, Qt::Alignment alignment) const;

    QFont m_font;
    QPaintDevice *m_device;
    QRawFont m_raw;       // the font's glyphs at the device's size
    double m_ascent = 0;  // from a text's top to its baseline
    // Characters put together from pairs: their index, glyph, width alone, and
    // the advance of each before each other (kerning included).
    std::vector<int> m_index;
    QList<quint32> m_glyph;
    QList<double> m_width;
    QList<double> m_advance; // [first * count + second]
    QHash<QString, Shaped> m_shaped;
    QList<quint32> m_pageGlyphs;
    QList<QPointF> m_pagePositions;
};
