#include "printing/pdf_device.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <QTextItem>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kPdfDeviceDpi = 72;
constexpr double kPdfDeviceMmPerInch = 25.4;
// How far before its run's end a glyph starts at the latest, in points: invisible, and more than
// the precision a reader reads positions with.
constexpr double kPdfRunEndGap = 0.01;

// The font files loaded into Qt that the text setting must know too, a count of changes, and the
// font configuration made of them. The configuration is made once per change and shared by every
// thread's font map (fontconfig's configurations are reference-counted and safe to read from
// several threads): loading the system's fonts again for each worker thread cost time, and a
// configuration only a font map held was lost when cairo's font caches kept that map to the end.
struct PdfFontFiles final
{
    QMutex lock;
    QStringList files;
    std::atomic<int> generation { 0 };
    FcConfig *config = nullptr;
    int configGeneration = -1;
};

PdfFontFiles &pdfFontFiles()
{
    static PdfFontFiles files;
    return files;
}

// The shared configuration of `generation`, with a reference for the caller.
FcConfig *pdfFontConfig(int generation)
{
    PdfFontFiles &registry = pdfFontFiles();
    const QMutexLocker locker(&registry.lock);
    if (!registry.config || registry.configGeneration != generation) {
        FcConfig *config = FcInitLoadConfigAndFonts();
        for (const QString &file : std::as_const(registry.files))
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(QFile::encodeName(file).constData()));
        if (registry.config)
            FcConfigDestroy(registry.config);
        registry.config = config;
        registry.configGeneration = generation;
    }
    FcConfigReference(registry.config);
    return registry.config;
}

// Pango's font maps are not shared between threads: each thread keeps its own, made again when
// a font file was added since.
struct PdfThreadFontMap final
{
    PangoFontMap *map = nullptr;
    int generation = -1;
    PdfThreadFontMap() = default;
    PdfThreadFontMap(const PdfThreadFontMap &) = delete;
    PdfThreadFontMap &operator=(const PdfThreadFontMap &) = delete;
    ~PdfThreadFontMap()
    {
        if (map)
            g_object_unref(map);
    }
};

PangoFontMap *pdfThreadFontMap()
{
    thread_local PdfThreadFontMap slot;
    const int generation = pdfFontFiles().generation.load();
    if (slot.map && slot.generation == generation)
        return slot.map;
    FcConfig *config = pdfFontConfig(generation);
    PangoFontMap *map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    if (slot.map)
        g_object_unref(slot.map);
    slot.map = map;
    slot.generation = generation;
    return map;
}

cairo_status_t appendPdfBytes(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

void appendPdfPath(cairo_t *cr, const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            cairo_move_to(cr, element.x, element.y);
        } else if (element.isLineTo()) {
            cairo_line_to(cr, element.x, element.y);
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element first = path.elementAt(i + 1);
            const QPainterPath::Element second = path.elementAt(i + 2);
            cairo_curve_to(cr, element.x, element.y, first.x, first.y, second.x, second.y);
            i += 2;
        }
    }
}

void setPdfMatrix(cairo_t *cr, const QTransform &transform)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(
        &matrix, transform.m11(), transform.m12(), transform.m21(), transform.m22(), transform.dx(), transform.dy());
    cairo_set_matrix(cr, &matrix);
}

cairo_line_cap_t pdfCapOf(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::SquareCap:
        return CAIRO_LINE_CAP_SQUARE;
    case Qt::RoundCap:
        return CAIRO_LINE_CAP_ROUND;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t pdfJoinOf(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::BevelJoin:
        return CAIRO_LINE_JOIN_BEVEL;
    case Qt::RoundJoin:
        return CAIRO_LINE_JOIN_ROUND;
    default:
        return CAIRO_LINE_JOIN_MITER;
    }
}

// One line of text for Pango: Qt hands over runs of one line, where a tab or line separator
// stands for blank space.
QByteArray pdfRunText(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line.toUtf8();
}

PangoFontDescription *pdfFontDescription(const QFont &font)
{
    PangoFontDescription *description = pango_font_description_new();
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    pango_font_description_set_family(description, families.join(u',').toUtf8().constData());
    // The device's unit is the point, so a point size is that many units.
    const double size = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
    pango_font_description_set_absolute_size(description, std::max(size, 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(description, PangoWeight(std::clamp(int(font.weight()), 100, 1000)));
    pango_font_description_set_style(description, font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

// The width of a laid-out line: the sum of its glyphs' advances.
double pdfLineWidth(PangoLayoutLine *line)
{
    double width = 0;
    for (GSList *node = line->runs; node; node = node->next) {
        const PangoGlyphString *shaped = static_cast<PangoGlyphItem *>(node->data)->glyphs;
        for (int i = 0; i < shaped->num_glyphs; ++i)
            width += double(shaped->glyphs[i].geometry.width) / PANGO_SCALE;
    }
    return width;
}

// Draws one laid-out line at the current point (its baseline's start), fitted into `width`
// points (the run's width as Qt laid it out), handing cairo each word with the blanks after it
// as one cluster. What the readers of the PDF's text (poppler's pdftotext, PDFium in QtPdf and
// Chrome) need of it:
// - A glyph cairo maps alone keeps only the character the font's own map gives it, and a Thai
//   mark is a glyph of no width that readers place by position: copied text splits marks off
//   their letters or reorders them. A word of several glyphs as one cluster is written as one
//   marked span of its text (ActualText), which reads back as typed. The blanks after it belong
//   to it, or PDFium may drop the blank after a word that ends in a mark.
// - Marks the font raises or lowers become text objects of their own, and PDFium orders a
//   line's text objects by where they start: a span whose mark starts past the next run's first
//   glyph is read twice, once on each side of it. So the glyphs are fitted into the run's own
//   width and none starts at or past its end.
// - PDFium gives the span's text the box of the span's first text object (what search and
//   selection show), poppler spreads it from the first glyph's start to the last glyph's end.
//   So a word's glyphs on the baseline come first, as one text object over the whole word, then
//   its raised and lowered marks, then a blank glyph (no ink) that ends where the word ends.
void showPdfLine(cairo_t *cr, PangoLayoutLine *line, const QByteArray &text, double width)
{
    double x = 0;
    double y = 0;
    cairo_get_current_point(cr, &x, &y);
    const double drawn = pdfLineWidth(line);
    // A width far off Pango's own means the two chose different faces: keep Pango's spacing.
    const double scale = drawn > 0 && width > 0 && std::abs(width / drawn - 1) < 0.1 ? width / drawn : 1.0;
    const double last = x + std::max(width > 0 ? width : drawn * scale, 0.0) - kPdfRunEndGap;
    const double origin = x;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_glyph_t> raised;
    std::vector<cairo_text_cluster_t> clusters;
    double pen = 0; // Pango's advance from the line's start
    for (GSList *node = line->runs; node; node = node->next) {
        auto *run = static_cast<PangoGlyphItem *>(node->data);
        const PangoGlyphString *shaped = run->glyphs;
        const char *runText = text.constData() + run->item->offset;
        const int length = run->item->length;
        // A right-to-left run lists its glyphs in visual order: Pango maps those itself.
        if (run->item->analysis.level % 2 != 0) {
            cairo_move_to(cr, origin + pen * scale, y);
            pango_cairo_show_glyph_item(cr, text.constData(), run);
            for (int i = 0; i < shaped->num_glyphs; ++i)
                pen += double(shaped->glyphs[i].geometry.width) / PANGO_SCALE;
            continue;
        }
        glyphs.clear();
        clusters.clear();
        cairo_scaled_font_t *font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
        cairo_set_scaled_font(cr, font);
        hb_codepoint_t blankGlyph = 0;
        double blankAdvance = 0;
        if (hb_font_get_nominal_glyph(pango_font_get_hb_font(run->item->analysis.font), ' ', &blankGlyph)) {
            cairo_glyph_t blank { blankGlyph, 0, 0 };
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(font, &blank, 1, &extents);
            blankAdvance = extents.x_advance;
        }
        int glyph = 0;
        int start = 0;
        int position = 0;
        bool afterBlank = false;
        while (position <= length) {
            const bool isBlank = position < length && g_unichar_isspace(g_utf8_get_char(runText + position));
            if (position == length || (afterBlank && !isBlank)) {
                // The segment [start, position) takes the glyphs whose cluster starts in it.
                const std::size_t first = glyphs.size();
                raised.clear();
                while (glyph < shaped->num_glyphs && shaped->log_clusters[glyph] < position) {
                    const PangoGlyphInfo &info = shaped->glyphs[glyph];
                    if (info.glyph != PANGO_GLYPH_EMPTY && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
                        const double at = origin + pen * scale + double(info.geometry.x_offset) / PANGO_SCALE;
                        const cairo_glyph_t placed { info.glyph, std::min(at, last),
                            y + double(info.geometry.y_offset) / PANGO_SCALE };
                        (info.geometry.y_offset == 0 ? glyphs : raised).push_back(placed);
                    }
                    pen += double(info.geometry.width) / PANGO_SCALE;
                    ++glyph;
                }
                if (!raised.empty()) {
                    glyphs.insert(glyphs.end(), raised.cbegin(), raised.cend());
                    if (blankGlyph != 0) {
                        const double end = std::min(origin + pen * scale, last + kPdfRunEndGap);
                        glyphs.push_back(cairo_glyph_t { blankGlyph, end - blankAdvance, y });
                    }
                }
                if (position > start)
                    clusters.push_back(cairo_text_cluster_t { position - start, int(glyphs.size() - first) });
                start = position;
                if (position == length)
                    break;
            }
            afterBlank = isBlank;
            position = int(g_utf8_next_char(runText + position) - runText);
        }
        cairo_show_text_glyphs(cr, runText, length, glyphs.data(), int(glyphs.size()), clusters.data(),
            int(clusters.size()), cairo_text_cluster_flags_t(0));
    }
}

} // namespace

// The painter's side of PdfDevice: every drawing call becomes cairo drawing under the painter's
// current transform, clip and opacity, read from the painter at each call.
class PdfDeviceEngine final : public QPaintEngine
{
public:
    explicit PdfDeviceEngine(cairo_surface_t *surface)
        : QPaintEngine(QPaintEngine::PrimitiveTransform | QPaintEngine::PixmapTransform | QPaintEngine::PainterPaths
            | QPaintEngine::Antialiasing | QPaintEngine::AlphaBlend | QPaintEngine::ConstantOpacity
            | QPaintEngine::BrushStroke)
        , m_surface(surface)
        , m_cr(cairo_create(surface))
        , m_context(pango_font_map_create_context(pdfThreadFontMap()))
    {
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(m_context, FALSE);
    }
    ~PdfDeviceEngine() override
    {
        for (cairo_surface_t *picture : std::as_const(m_pictures))
            cairo_surface_destroy(picture);
        g_object_unref(m_context);
        if (m_cr)
            cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    Q_DISABLE_COPY_MOVE(PdfDeviceEngine)

    bool begin(QPaintDevice *) override { return m_cr && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS; }
    bool end() override { return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &) override { }

    bool newPage(const QSizeF &page)
    {
        cairo_show_page(m_cr);
        cairo_pdf_surface_set_size(m_surface, page.width(), page.height());
        return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
    }

    QByteArray finish(QByteArray &bytes)
    {
        const cairo_status_t drawn = cairo_status(m_cr);
        cairo_destroy(m_cr);
        m_cr = nullptr;
        cairo_surface_finish(m_surface);
        const cairo_status_t written = cairo_surface_status(m_surface);
        if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("the PDF document could not be written: ")
                + cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : written));
        return bytes;
    }

    void drawPath(const QPainterPath &path) override { paintPath(path, true); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        paintPath(path, mode != PolylineMode);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        QPainterPath path;
        for (int i = 0; i < count; ++i)
            path.addRect(rects[i]);
        paintPath(path, true);
    }

    void drawLines(const QLineF *lines, int count) override
    {
        QPainterPath path;
        for (int i = 0; i < count; ++i) {
            path.moveTo(lines[i].p1());
            path.lineTo(lines[i].p2());
        }
        paintPath(path, false);
    }

    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF &target, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        if (image.isNull() || source.width() <= 0 || source.height() <= 0)
            return;
        cairo_surface_t *picture = pictureOf(image);
        cairo_save(m_cr);
        placeOnPage();
        cairo_translate(m_cr, target.x(), target.y());
        cairo_scale(m_cr, target.width() / source.width(), target.height() / source.height());
        cairo_set_source_surface(m_cr, picture, -source.x(), -source.y());
        const bool smooth = painter()->renderHints().testFlag(QPainter::SmoothPixmapTransform);
        cairo_pattern_set_filter(cairo_get_source(m_cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_rectangle(m_cr, 0, 0, source.width(), source.height());
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, painter()->opacity());
        cairo_restore(m_cr);
    }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        const QByteArray text = pdfRunText(item.text());
        if (text.trimmed().isEmpty())
            return;
        cairo_save(m_cr);
        placeOnPage();
        setColor(painter()->pen().color());
        pango_cairo_update_context(m_cr, m_context);
        PangoLayout *layout = pango_layout_new(m_context);
        PangoFontDescription *description = pdfFontDescription(item.font());
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, text.constData(), int(text.size()));
        cairo_move_to(m_cr, origin.x(), origin.y());
        // A line is drawn with its baseline's start at the current point, as Qt places a run.
        showPdfLine(m_cr, pango_layout_get_line_readonly(layout, 0), text, item.width());
        g_object_unref(layout);
        cairo_restore(m_cr);
    }

private:
    // The painter's transform, with its clip when it clips.
    void placeOnPage()
    {
        const QTransform transform = painter()->combinedTransform();
        setPdfMatrix(m_cr, transform);
        if (painter()->hasClipping()) {
            const QPainterPath clip = painter()->clipPath();
            cairo_new_path(m_cr);
            appendPdfPath(m_cr, clip);
            cairo_set_fill_rule(
                m_cr, clip.fillRule() == Qt::OddEvenFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(m_cr);
        }
    }

    void setColor(const QColor &color)
    {
        cairo_set_source_rgba(m_cr, color.redF(), color.greenF(), color.blueF(), color.alphaF() * painter()->opacity());
    }

    void paintPath(const QPainterPath &path, bool fill)
    {
        const QBrush brush = painter()->brush();
        const QPen pen = painter()->pen();
        const bool fills = fill && brush.style() != Qt::NoBrush;
        const bool strokes = pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush;
        if (!fills && !strokes)
            return;
        cairo_save(m_cr);
        placeOnPage();
        cairo_new_path(m_cr);
        appendPdfPath(m_cr, path);
        if (fills) {
            setColor(brush.color());
            cairo_set_fill_rule(
                m_cr, path.fillRule() == Qt::OddEvenFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill_preserve(m_cr);
        }
        if (strokes) {
            setColor(pen.color());
            const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
            // A cosmetic pen's width is in the page's own units, whatever the transform.
            if (pen.isCosmetic())
                cairo_identity_matrix(m_cr);
            cairo_set_line_width(m_cr, width);
            cairo_set_line_cap(m_cr, pdfCapOf(pen.capStyle()));
            cairo_set_line_join(m_cr, pdfJoinOf(pen.joinStyle()));
            cairo_set_miter_limit(m_cr, pen.miterLimit());
            if (pen.style() != Qt::SolidLine) {
                const QList<qreal> pattern = pen.dashPattern();
                std::vector<double> dashes;
                for (const qreal dash : pattern)
                    dashes.push_back(dash * width);
                cairo_set_dash(m_cr, dashes.data(), int(dashes.size()), pen.dashOffset() * width);
            }
            cairo_stroke_preserve(m_cr);
        }
        cairo_new_path(m_cr);
        cairo_restore(m_cr);
    }

    // The picture as a cairo surface, made once per picture so a logo on every page is stored once.
    cairo_surface_t *pictureOf(const QImage &image)
    {
        const qint64 key = image.cacheKey();
        if (cairo_surface_t *known = m_pictures.value(key))
            return known;
        const bool alpha = image.hasAlphaChannel();
        const QImage converted
            = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        cairo_surface_t *picture = cairo_image_surface_create(
            alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, converted.width(), converted.height());
        cairo_surface_flush(picture);
        unsigned char *data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        if (data) {
            const qsizetype row = qsizetype(converted.width()) * 4;
            for (int y = 0; y < converted.height(); ++y)
                std::memcpy(data + qsizetype(y) * stride, converted.constScanLine(y), size_t(row));
        }
        cairo_surface_mark_dirty(picture);
        m_pictures.insert(key, picture);
        return picture;
    }

    cairo_surface_t *m_surface;
    cairo_t *m_cr;
    PangoContext *m_context;
    QHash<qint64, cairo_surface_t *> m_pictures;
};

PdfDevice::PdfDevice(const QSizeF &pagePoints, const QString &title, const QString &creator)
    : m_page(pagePoints)
{
    cairo_surface_t *surface
        = cairo_pdf_surface_create_for_stream(appendPdfBytes, &m_bytes, pagePoints.width(), pagePoints.height());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, creator.toUtf8().constData());
    m_engine = std::make_unique<PdfDeviceEngine>(surface);
}

PdfDevice::~PdfDevice() = default;

QPaintEngine *PdfDevice::paintEngine() const
{
    return m_engine.get();
}

bool PdfDevice::newPage()
{
    return m_engine->newPage(m_page);
}

QByteArray PdfDevice::finish()
{
    return m_engine->finish(m_bytes);
}

void PdfDevice::addFontFile(const QString &path)
{
    PdfFontFiles &registry = pdfFontFiles();
    const QMutexLocker locker(&registry.lock);
    if (path.isEmpty() || registry.files.contains(path) || !QFile::exists(path))
        return;
    registry.files << path;
    ++registry.generation;
}

int PdfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return qRound(m_page.width());
    case PdmHeight:
        return qRound(m_page.height());
    case PdmWidthMM:
        return qRound(m_page.width() / kPdfDeviceDpi * kPdfDeviceMmPerInch);
    case PdmHeightMM:
        return qRound(m_page.height() / kPdfDeviceDpi * kPdfDeviceMmPerInch);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return int(kPdfDeviceDpi);
    case PdmDevicePixelRatio:
        return 1;
    default:
        return QPaintDevice::metric(metric);
    }
}
