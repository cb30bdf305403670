// vbPDF's members, each handed to the engine behind the instance.
#include <utility>

#include "pdf/detail/engine.h"

namespace vorn::pdf {

vbPDF::vbPDF() : engine_(std::make_unique<Engine>()) {}
vbPDF::vbPDF(EngineHooks hooks) : engine_(std::make_unique<Engine>(std::move(hooks))) {}
vbPDF::~vbPDF() = default;

void vbPDF::Abort() { engine_->Abort(); }
std::string vbPDF::BeginDoc(const std::string& Filename) { return engine_->BeginDoc(Filename); }
void vbPDF::SetScale(std::int32_t ScaleMode, float UserFactor) {
    engine_->SetScale(ScaleMode, UserFactor);
}
void vbPDF::SetPaperSize(std::int32_t PaperSize, float UserWidth, float UserHeight) {
    engine_->SetPaperSize(PaperSize, UserWidth, UserHeight);
}
void vbPDF::SetMargins(float Left, float Right, float Top, float Bottom, bool ClipPage) {
    engine_->SetMargins(Left, Right, Top, Bottom, ClipPage);
}
void vbPDF::SetPageView(std::int32_t ViewMode) { engine_->SetPageView(ViewMode); }
void vbPDF::SetDocProperty(const std::string& DocTitle, const std::string& DocSubject,
                           const std::string& DocAuthor, const std::string& DocCreator,
                           const std::string& DocProducer, const std::string& DocKeywords) {
    engine_->SetDocProperty(DocTitle, DocSubject, DocAuthor, DocCreator, DocProducer, DocKeywords);
}
void vbPDF::SetXY(float X, float Y) { engine_->SetXY(X, Y); }
std::int32_t vbPDF::ErrNumber() const { return engine_->ErrNumber(); }
const std::string& vbPDF::ErrSource() const { return engine_->ErrSource(); }
const std::string& vbPDF::ErrDescription() const { return engine_->ErrDescription(); }
std::int32_t vbPDF::FileSize() const { return engine_->FileSize(); }
bool vbPDF::IsFileOpen() const { return engine_->IsFileOpen(); }
float vbPDF::ScaleFactor() const { return engine_->ScaleFactor(); }
std::int32_t vbPDF::BeginPage(std::int32_t PageNumber) { return engine_->BeginPage(PageNumber); }
void vbPDF::EndPage() { engine_->EndPage(); }
void vbPDF::EndDoc() { engine_->EndDoc(); }
void vbPDF::BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float anGLE) {
    engine_->BeginSpace(NewX, NewY, ScaleX, ScaleY, anGLE);
}
void vbPDF::EndSpace() { engine_->EndSpace(); }
void vbPDF::AxisRotation(float anGLE) { engine_->AxisRotation(anGLE); }
void vbPDF::SetLineWidth(float Width) { engine_->SetLineWidth(Width); }
std::string vbPDF::AddBookmark(const std::string& Caption, std::int32_t Level,
                               std::int32_t TypeOfBookmark, float Param1, float Param2,
                               float Param3, float Param4, const std::string& LinkParam,
                               const std::string& Color, std::int32_t FontStyle) {
    return engine_->AddBookmark(Caption, Level, TypeOfBookmark, Param1, Param2, Param3, Param4,
                                LinkParam, Color, FontStyle);
}
void vbPDF::SetCompression(std::int32_t ForText, std::int32_t ForImage,
                           std::int32_t ForEmbeddedFile) {
    engine_->SetCompression(ForText, ForImage, ForEmbeddedFile);
}
void vbPDF::SetFont(const std::string& Family, float Size, std::int32_t Style,
                    std::int32_t Charset) {
    engine_->SetFont(Family, Size, Style, Charset);
}
void vbPDF::DrawText(float x, float y, const std::string& Text, std::int32_t Align) {
    engine_->DrawText(x, y, Text, Align);
}
float vbPDF::GetTextWidth(const std::string& Phrase) const { return engine_->GetTextWidth(Phrase); }
float vbPDF::GetTextHeight() const { return engine_->GetTextHeight(); }
void vbPDF::DrawImage(const std::string& Filename, float DestX, float DestY, float ImgWidth,
                      float ImgHeight, std::int32_t FrameNumber, const std::string& ColorMask,
                      bool MantainRatio) {
    engine_->DrawImage(Filename, DestX, DestY, ImgWidth, ImgHeight, FrameNumber, ColorMask,
                       MantainRatio);
}
void vbPDF::DrawImage(const std::string& Name, const MemoryImage& Image, float DestX, float DestY,
                      float ImgWidth, float ImgHeight) {
    engine_->DrawImage(Name, Image, DestX, DestY, ImgWidth, ImgHeight);
}
std::int32_t vbPDF::GetInfo(const std::string& Filename, std::string& PDFTitle,
                            std::string& PDFSubject, std::string& PDFAuthor,
                            std::int16_t& PDFEncrypted, std::int16_t& PDFa,
                            std::int16_t& PDFVersion) {
    return engine_->GetInfo(Filename, PDFTitle, PDFSubject, PDFAuthor, PDFEncrypted, PDFa,
                            PDFVersion);
}
std::int32_t vbPDF::GetInfo(const std::string& Filename) { return engine_->GetInfo(Filename); }
bool vbPDF::GetInfoPage(const std::string& Filename, std::int32_t PageNumber, float& Width,
                        float& Height, std::int16_t& Rotate) {
    return engine_->GetInfoPage(Filename, PageNumber, Width, Height, Rotate);
}
void vbPDF::ImportPage(const std::string& Filename, std::int32_t PageNumber, float DestX,
                       float DestY, float xDim, float YDim) {
    engine_->ImportPage(Filename, PageNumber, DestX, DestY, xDim, YDim);
}
void vbPDF::SetReaderDiagnostics(ReaderDiagnostics* sink) { engine_->SetReaderDiagnostics(sink); }
void vbPDF::SetColorFill(const std::string& Color) { engine_->SetColorFill(Color); }
void vbPDF::SetColorLine(const std::string& Color) { engine_->SetColorLine(Color); }
void vbPDF::SetColorText(const std::string& Color) { engine_->SetColorText(Color); }
void vbPDF::SetLineStyle(std::int32_t Style, float MiterLimit) {
    engine_->SetLineStyle(Style, MiterLimit);
}
void vbPDF::SetDash(const std::string& Pattern, float Phase) { engine_->SetDash(Pattern, Phase); }
void vbPDF::SetAlpha(std::int32_t value) { engine_->SetAlpha(value); }
void vbPDF::SetAlphaFill(std::int32_t value) { engine_->SetAlphaFill(value); }
void vbPDF::SetAlphaLine(std::int32_t value) { engine_->SetAlphaLine(value); }
void vbPDF::SetBlend(std::int32_t Mode) { engine_->SetBlend(Mode); }
void vbPDF::AxisScaling(float ScaleX, float ScaleY) { engine_->AxisScaling(ScaleX, ScaleY); }
void vbPDF::AxisSkewing(float AngleX, float AngleY) { engine_->AxisSkewing(AngleX, AngleY); }
void vbPDF::AxisTranslation(float TranslateX, float TranslateY) {
    engine_->AxisTranslation(TranslateX, TranslateY);
}
void vbPDF::MoveTo(float x, float y) { engine_->MoveTo(x, y); }
void vbPDF::DrawLineTo(float x, float y, std::int32_t Options) {
    engine_->DrawLineTo(x, y, Options);
}
void vbPDF::DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t Options) {
    engine_->DrawLine(X1, Y1, X2, Y2, Options);
}
void vbPDF::DrawRect(float x, float y, float xDim, float YDim, std::int32_t Options,
                     std::int32_t Border, float Ray) {
    engine_->DrawRect(x, y, xDim, YDim, Options, Border, Ray);
}
void vbPDF::DrawCircle(float x, float y, float Ray, std::int32_t Options) {
    engine_->DrawCircle(x, y, Ray, Options);
}
void vbPDF::DrawEllipse(float x, float y, float XRay, float YRay, std::int32_t Options) {
    engine_->DrawEllipse(x, y, XRay, YRay, Options);
}
void vbPDF::DrawArc(float x, float y, float Ray, float StartAngle, float EndAngle, float Ratio,
                    bool Pie, std::int32_t Quality, std::int32_t Options) {
    engine_->DrawArc(x, y, Ray, StartAngle, EndAngle, Ratio, Pie, Quality, Options);
}
void vbPDF::DrawCurve(std::int32_t CurveType, float X1, float Y1, float X2, float Y2, float X3,
                      float Y3, std::int32_t Options) {
    engine_->DrawCurve(CurveType, X1, Y1, X2, Y2, X3, Y3, Options);
}
void vbPDF::DrawPolygon(float x, float y, float Ray, std::int32_t Sides, std::int32_t Options) {
    engine_->DrawPolygon(x, y, Ray, Sides, Options);
}
void vbPDF::DrawPolyline(const std::vector<float>& Points, std::int32_t Options) {
    engine_->DrawPolyline(Points, Options);
}
void vbPDF::PaintPath(std::int32_t Options) { engine_->PaintPath(Options); }
void vbPDF::BeginObject(const std::string& Alias, std::int32_t Options) {
    engine_->BeginObject(Alias, Options);
}
void vbPDF::EndObject() { engine_->EndObject(); }
void vbPDF::DrawObject(const std::string& Name) { engine_->DrawObject(Name); }
void vbPDF::BeginTiling(const std::string& Alias, float XMin, float YMin, float XMax, float YMax,
                        float XStep, float YStep, std::int32_t Style) {
    engine_->BeginTiling(Alias, XMin, YMin, XMax, YMax, XStep, YStep, Style);
}
void vbPDF::EndTiling() { engine_->EndTiling(); }
void vbPDF::BeginLayer(const std::string& Layer, bool StartState, bool ShowInList,
                       const std::string& Parent) {
    engine_->BeginLayer(Layer, StartState, ShowInList, Parent);
}
void vbPDF::EndLayer() { engine_->EndLayer(); }
void vbPDF::BeginConditionalLayer(const std::string& Layers, std::int32_t Visibility) {
    engine_->BeginConditionalLayer(Layers, Visibility);
}
void vbPDF::EndConditionalLayer() { engine_->EndConditionalLayer(); }
std::string vbPDF::AddImage(const std::string& Alias, const std::vector<std::uint8_t>& ImgSample,
                            std::int32_t FrameNumber, const std::string& ColorMask) {
    return engine_->AddImage(Alias, ImgSample, FrameNumber, ColorMask);
}
std::string vbPDF::AddImagePattern(const std::string& Alias, std::int32_t ImgWidth,
                                   std::int32_t ImgHeight,
                                   const std::vector<std::uint8_t>& ImgSample,
                                   const std::vector<std::uint8_t>& ImgPalette,
                                   const std::string& ColorMask) {
    return engine_->AddImagePattern(Alias, ImgWidth, ImgHeight, ImgSample, ImgPalette, ColorMask);
}
void vbPDF::AddGradient(const std::string& Alias, std::int32_t Style, const std::string& StartColor,
                        const std::string& EndColor, float XStart, float YStart, float XEnd,
                        float YEnd, float RStart, float REnd, bool ExtendBefore, bool ExtendAfter) {
    engine_->AddGradient(Alias, Style, StartColor, EndColor, XStart, YStart, XEnd, YEnd, RStart,
                         REnd, ExtendBefore, ExtendAfter);
}
void vbPDF::DrawNote(const std::string& Text, float x, float y, float Width, float Height,
                     std::int32_t TextAlign, std::int32_t Border, float DashOn, float DashOff,
                     std::int32_t Flag) {
    engine_->DrawNote(Text, x, y, Width, Height, TextAlign, Border, DashOn, DashOff, Flag);
}
void vbPDF::DrawPlaceHolder(std::string& Content, std::int32_t PlaceHolder, float x, float y,
                            float Width, float Height, std::int32_t Flag) {
    engine_->DrawPlaceHolder(Content, PlaceHolder, x, y, Width, Height, Flag);
}
bool vbPDF::AddAttach(const std::string& FilePath, std::string& Filename,
                      const std::string& Description) {
    return engine_->AddAttach(FilePath, Filename, Description);
}
void vbPDF::LinkTo(const std::string& Destination, std::int32_t BorderWidth,
                   std::int32_t OnMouseDown, std::int32_t TypeOfLink, float x, float y, float Width,
                   float Height, float Zoom) {
    engine_->LinkTo(Destination, BorderWidth, OnMouseDown, TypeOfLink, x, y, Width, Height, Zoom);
}
void vbPDF::DefineRef(const std::string& RefName, std::int32_t TypeOfBookmark, float x, float y,
                      float Width, float Height, float Zoom) {
    engine_->DefineRef(RefName, TypeOfBookmark, x, y, Width, Height, Zoom);
}
void vbPDF::SetFontSize(float Points) { engine_->SetFontSize(Points); }
void vbPDF::SetTextMode(std::int32_t Mode) { engine_->SetTextMode(Mode); }
void vbPDF::SetWordSpacing(float w) { engine_->SetWordSpacing(w); }
void vbPDF::SetCharSpacing(float w) { engine_->SetCharSpacing(w); }
void vbPDF::SetTextHorizontalScaling(float Percent) { engine_->SetTextHorizontalScaling(Percent); }
void vbPDF::WriteText(const std::string& Text, std::int32_t TextStyle, float PercenteSize) {
    engine_->WriteText(Text, TextStyle, PercenteSize);
}
void vbPDF::WriteTextLn(const std::string& Text) { engine_->WriteTextLn(Text); }
void vbPDF::DrawTextCircular(float x, float y, float Ray, const std::string& Text, float StartAngle,
                             std::int32_t Align) {
    engine_->DrawTextCircular(x, y, Ray, Text, StartAngle, Align);
}
void vbPDF::SetBoxStyle(float LineSpacing, float Indentation, float PaddingLeft, float PaddingTop,
                        float PaddingRight, float PaddingBottom, std::int32_t BoxBorder,
                        float Ray) {
    engine_->SetBoxStyle(LineSpacing, Indentation, PaddingLeft, PaddingTop, PaddingRight,
                         PaddingBottom, BoxBorder, Ray);
}
std::string vbPDF::DrawTextBox(float x, float y, float Width, float Height, const std::string& Text,
                               std::int32_t Align, std::int32_t Options) {
    return engine_->DrawTextBox(x, y, Width, Height, Text, Align, Options);
}
void vbPDF::SetTextTag(const std::string& TagName, const std::string& FontFamily, float FontSize,
                       std::int32_t FontStyle, std::int32_t encoding, const std::string& FontColor,
                       const std::string& BackColor) {
    engine_->SetTextTag(TagName, FontFamily, FontSize, FontStyle, encoding, FontColor, BackColor);
}
std::string vbPDF::DrawTextRich(float x, float y, float Width, float Height,
                                const std::string& Text, std::int32_t Align, std::int32_t Options) {
    return engine_->DrawTextRich(x, y, Width, Height, Text, Align, Options);
}
void vbPDF::BeginTable(float x, float y, float RowsHeight, const std::vector<float>& ColsWidth) {
    engine_->BeginTable(x, y, RowsHeight, ColsWidth);
}
std::array<float, 4> vbPDF::TableCell(std::int32_t row, std::int32_t col, std::int32_t RowSpan,
                                      std::int32_t ColSpan, std::int32_t Options,
                                      std::int32_t BoxBorder, float Ray) {
    return engine_->TableCell(row, col, RowSpan, ColSpan, Options, BoxBorder, Ray);
}
void vbPDF::TableRowHeight(float value) { engine_->TableRowHeight(value); }
void vbPDF::EndTable() { engine_->EndTable(); }
float vbPDF::GetX() const { return engine_->GetX(); }
float vbPDF::GetY() const { return engine_->GetY(); }
float vbPDF::GetPageWidth(bool KeepMargins) const { return engine_->GetPageWidth(KeepMargins); }
float vbPDF::GetPageHeight(bool KeepMargins) const { return engine_->GetPageHeight(KeepMargins); }
std::int32_t vbPDF::GetPage() const { return engine_->GetPage(); }
std::int32_t vbPDF::GetPages() const { return engine_->GetPages(); }
void vbPDF::SetPrecision(std::int32_t w) { engine_->SetPrecision(w); }
void vbPDF::SetMemoryUsage(std::int32_t value) { engine_->SetMemoryUsage(value); }
void vbPDF::OpenDoc() { engine_->OpenDoc(); }
void vbPDF::BeginOnPage(std::int32_t& PageNumber) { engine_->BeginOnPage(PageNumber); }
void vbPDF::EndOnPage() { engine_->EndOnPage(); }
void vbPDF::SwapPages(std::int32_t FirstPage, std::int32_t SecondPage) {
    engine_->SwapPages(FirstPage, SecondPage);
}
void vbPDF::SetLabel(std::int32_t PageLabel, const std::string& LabelPrefix,
                     std::int32_t FirstValue) {
    engine_->SetLabel(PageLabel, LabelPrefix, FirstValue);
}
void vbPDF::SetPageTransition(std::int32_t Transition, float ShowTime, float TransTime) {
    engine_->SetPageTransition(Transition, ShowTime, TransTime);
}
void vbPDF::SetViewerPreferences(std::int32_t Mode) { engine_->SetViewerPreferences(Mode); }
void vbPDF::SetProtection(std::int32_t Mode, const std::string& OwnerPwd,
                          const std::string& UserPwd) {
    engine_->SetProtection(Mode, OwnerPwd, UserPwd);
}
void vbPDF::SetPDFa(std::int32_t value) { engine_->SetPDFa(value); }
void vbPDF::DrawField(const std::string& FieldName, std::int32_t FieldType, float x, float y,
                      float xDim, float YDim, const std::string& value, const std::string& Param,
                      const std::string& Tooltip, std::int32_t Options) {
    engine_->DrawField(FieldName, FieldType, x, y, xDim, YDim, value, Param, Tooltip, Options);
}
void vbPDF::OnFieldEvent(std::int32_t OnEvent, const std::string& FieldName,
                         const std::string& Action) {
    engine_->OnFieldEvent(OnEvent, FieldName, Action);
}
void vbPDF::OnDocEvent(std::int32_t EventType, const std::string& Script,
                       std::int32_t ResetScript) {
    engine_->OnDocEvent(EventType, Script, ResetScript);
}
std::string vbPDF::GetContentPage(const std::string& Filename, std::int32_t PageNumber) {
    return engine_->GetContentPage(Filename, PageNumber);
}
std::string vbPDF::AddFont(const std::string& TTFFile, const std::string& FontAlias,
                           std::int32_t Embedded, std::int32_t encoding) {
    return engine_->AddFont(TTFFile, FontAlias, Embedded, encoding);
}
float vbPDF::DrawBarCode(std::int32_t BarCodeType, const std::string& code, float x, float y,
                         bool ShowCode, float ZoomFactor, float Height, bool AddCheck) {
    return engine_->DrawBarCode(BarCodeType, code, x, y, ShowCode, ZoomFactor, Height, AddCheck);
}

} // namespace vorn::pdf
