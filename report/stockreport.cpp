#include "stockreport.h"

#include <QFileInfo>
#include <QLocale>

#include "config.h"
#include "messages.h"
#include "stockbook.h"
#include "qttext.h"
#include "journal.h"
#include "languages.h"
#include "text.h"
#include "stock.h"

#include <algorithm>
#include <iterator>

namespace vorna {

namespace {

// The configuration's paths as written; "\" separators become "/".
QString ConfiguredPath(const std::string& value) {
    QString path = FromCp1252(value);
    path.replace('\\', '/');
    return path;
}

enum : int { kFieldFont = 0, kFieldStyle = 1, kFieldHeight = 2, kFieldInc = 3, kFieldCounters = 4 };

// Dates in the report read as the operator's language writes them.
QLocale ReportLocale(const TGestMessaggi& messages) {
    const std::string language = LanguageOfFile(messages.FileName());
    return language.empty() ? QLocale::system() : QLocale(QString::fromStdString(language));
}

}  // namespace

QString StockReportTemplateFile(const VornaConfig& config) {
    return ConfiguredPath(config.ReportTemplatePrefix()) + "Magazzino.fr3";
}

int StockDataSet::RowCount() const { return static_cast<int>(table_.Size()); }

int StockDataSet::FieldIndex(const QString& name) const {
    if (name.compare("sFont", Qt::CaseInsensitive) == 0) return kFieldFont;
    if (name.compare("sStile", Qt::CaseInsensitive) == 0) return kFieldStyle;
    if (name.compare("sCorpo", Qt::CaseInsensitive) == 0) return kFieldHeight;
    if (name.compare("iAtuoInc", Qt::CaseInsensitive) == 0) return kFieldInc;
    const int k = StockTable::CounterByName(name.toStdString());
    return k < 0 ? -1 : kFieldCounters + k;
}

QString StockDataSet::Value(int row, int field) const {
    const StockRow& r = table_.Row(static_cast<size_t>(row));
    switch (field) {
        case kFieldFont: return FromCp1252(r.sFont);
        // The report shows no typeface: the minimum row is named in the style's column.
        case kFieldStyle: return FromCp1252(r.bMinimum && IsBlank(r.sStile) ? r.sFont : r.sStile);
        case kFieldHeight: return FromCp1252(r.sCorpo);
        case kFieldInc: return QString::number(r.iAtuoInc);
        default: break;
    }
    const int k = field - kFieldCounters;
    if (k < 0 || k >= kStockCounters || !r.counters[static_cast<size_t>(k)]) return {};
    return QString::number(*r.counters[static_cast<size_t>(k)]);
}

// A report template with the workshop's heading: the configured logo when
// that picture exists (otherwise the template's own), the program's and the
// company's names of the configuration.
static std::shared_ptr<report::Template> HeadedTemplate(const VornaConfig& config, const QString& file) {
    if (!QFileInfo(file).isFile()) throw StockTemplateMissing(file);
    auto tmpl = std::make_shared<report::Template>(report::LoadTemplate(file));
    const QString logo = ConfiguredPath(config.ReportLogo());
    if (!logo.isEmpty() && QFileInfo(logo).isFile()) {
        // A logo beyond the limits of a picture is refused, and the report
        // with it, so that the operator learns why; one that is no picture
        // leaves the template's own.
        Utf8Text refusal;
        if (auto picture = report::Picture::FromFile(logo, &refusal)) tmpl->SetPicture("Logo", picture);
        if (!refusal.empty()) throw report::ReportError(refusal);
    }
    tmpl->SetText("mProgramma", FromCp1252(config.ReportProgramName()));
    tmpl->SetText("lbDitta", FromCp1252(config.ReportCompanyName()));
    return tmpl;
}

report::PreparedReport PrepareStockReport(const TGestMessaggi& messages, const VornaConfig& config,
                                          const StockTable& table, const QDateTime& now) {
    // 1.-3. The template, the logo, the program's and the company's names.
    auto tmpl = HeadedTemplate(config, StockReportTemplateFile(config));

    // 4. The captions of the typeface and height columns.
    tmpl->SetText("lbCarattere", Text(messages, "Car"));
    tmpl->SetText("lbCorpo", Text(messages, "Corpo"));

    // 5. The 42 header boxes, one character each, in counter order.
    for (int k = 0; k < kStockCounters; ++k) {
        const std::string& field = StockCounterNames()[static_cast<size_t>(k)];
        tmpl->SetText(QString::fromStdString("lb" + field.substr(1)),
                      FromCp1252(std::string(1, StockCounterChars()[static_cast<size_t>(k)])));
    }

    // 6. The pages.
    StockDataSet data(table);
    return report::Prepare(tmpl, &data, now, ReportLocale(messages));
}

namespace {

// The order list as the report's data set.
class OrderDataSet : public report::DataSet {
public:
    explicit OrderDataSet(std::vector<OrderLine> lines) : lines_(std::move(lines)) {}
    int RowCount() const override { return static_cast<int>(lines_.size()); }
    int FieldIndex(const QString& name) const override {
        for (int i = 0; i < static_cast<int>(std::size(kFields)); ++i)
            if (name.compare(kFields[i], Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QString Value(int row, int field) const override {
        // A row's names stand on its first line only: the lines below are its group.
        return Line(row, row == 0 || !SameGroup(row - 1, row), field);
    }
    // A group continued on a new page is named again at its top.
    QString ValueAtPageTop(int row, int field) const override { return Line(row, true, field); }

private:
    bool SameGroup(int a, int b) const {
        const OrderLine& x = lines_[static_cast<size_t>(a)];
        const OrderLine& y = lines_[static_cast<size_t>(b)];
        return x.sFont == y.sFont && x.sStile == y.sStile && x.sCorpo == y.sCorpo;
    }
    QString Line(int row, bool first, int field) const {
        const OrderLine& l = lines_[static_cast<size_t>(row)];
        switch (field) {
            case 0: return first ? FromCp1252(l.sFont) : QString();
            case 1: return first ? FromCp1252(l.sStile) : QString();
            case 2: return first ? FromCp1252(l.sCorpo) : QString();
            case 3: return FromCp1252(std::string(1, l.character));
            case 4: return QString::number(l.count);
            case 5: return QString::number(l.minimum);
            case 6: return QString::number(l.toOrder);
            default: return {};
        }
    }

    static constexpr const char* kFields[] = {"sFont", "sStile", "sCorpo", "sCarattere", "iQuantita", "iMinimo",
                                              "iOrdinare"};
    std::vector<OrderLine> lines_;
};

}  // namespace

QString OrderReportTemplateFile(const VornaConfig& config) {
    return ConfiguredPath(config.ReportTemplatePrefix()) + "Ordine.fr3";
}

report::PreparedReport PrepareOrderReport(const TGestMessaggi& messages, const VornaConfig& config,
                                          const StockBook& stock, const QDateTime& now) {
    auto tmpl = HeadedTemplate(config, OrderReportTemplateFile(config));
    const std::pair<const char*, const char*> captions[] = {
        {"lbTitolo", "OrdineTitolo"}, {"lbCarattere", "Car"},     {"lbStile", "Stile"},      {"lbCorpo", "Corpo"},
        {"lbPezzo", "MovCarattere"},  {"lbQuantita", "Quantita"}, {"lbMinimo", "QtaMin"},    {"lbOrdinare", "DaOrdinare"}};
    for (const auto& [object, key] : captions) tmpl->SetText(object, Text(messages, key));
    OrderDataSet data(stock.OrderList(config.OrderReserve()));
    return report::Prepare(tmpl, &data, now, ReportLocale(messages));
}

}  // namespace vorna
