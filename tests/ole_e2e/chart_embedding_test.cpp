// Charts embedded in a container of this process, served by the real frame that OLECLI
// starts from the registration database: a chart file embedded and drawn through the
// chart object handler as its picture draws it; the picture read by wmf2svg; damaged
// Native drawn from the picture and its activation refused.
#include "ole_e2e_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ole_e2e {
namespace {

using ChartEmbedding = OleEndToEnd;

TEST_F(ChartEmbedding, AnEmbeddedChartFileDrawsThroughTheHandlerAsItsPictureDraws) {
  std::string path = write_sales_chart();
  LPOLEOBJECT obj = embed_file(path);
  ASSERT_TRUE(obj);
  LONG type = 0;
  OleQueryType(obj, &type);
  EXPECT_EQ(type, OT_EMBEDDED);
  RECT bounds{};
  EXPECT_EQ(OleQueryBounds(obj, &bounds), OLE_OK);
  EXPECT_GT(bounds.right, 0);
  EXPECT_LT(bounds.bottom, 0);

  // Through the handler (OBJDRAW, the chart module loaded in this process) and through the
  // picture, the same chart.
  HINSTANCE chart_module = LoadLibrary("KVCHRT");
  ASSERT_GE(chart_module, 32);
  Drawing handler = ole_draw(obj);
  EXPECT_EQ(handler.status, OLE_OK);
  // The same object loaded by OLECLI's default, without the handler, draws its picture.
  MemoryStream stream;
  ASSERT_EQ(OleSaveToStream(obj, &stream.base), OLE_OK);
  LPOLEOBJECT plain = nullptr;
  ASSERT_EQ(DefLoadFromStream(&stream.base, kProtocol, &client.base, doc, "plain", &plain), OLE_OK);
  Drawing picture = ole_draw(plain);
  EXPECT_EQ(OleDelete(plain), OLE_OK);
  EXPECT_EQ(picture.status, OLE_OK);
  size_t inked = 0, same = 0, by_handler = 0, by_picture = 0;
  for (size_t i = 0; i < handler.pixels.size(); ++i) {
    bool a = handler.pixels[i] != 0xFFFFFF, b = picture.pixels[i] != 0xFFFFFF;
    inked += a || b;
    same += a == b && (a || b);
    by_handler += a;
    by_picture += b;
  }
  EXPECT_GT(by_handler, 500u);
  EXPECT_GT(by_picture, 500u);
  EXPECT_GT(same * 10, inked * 8) << "the handler's drawing and the picture differ";

  EXPECT_EQ(OleDelete(obj), OLE_OK);
  FreeLibrary(chart_module);
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ChartEmbedding, ThePictureReadsInWmf2svgAndDamagedNativeDrawsFromIt) {
  std::string path = write_sales_chart();
  LPOLEOBJECT obj = embed_file(path);
  ASSERT_TRUE(obj);

  // The picture as a .wmf file, read by an independent reader of the format.
  HANDLE h = 0;
  ASSERT_EQ(OleGetData(obj, CF_METAFILEPICT, &h), OLE_OK);
  METAFILEPICT pict = *static_cast<METAFILEPICT*>(GlobalLock(h));
  GlobalUnlock(h);
  HGLOBAL bits = GetMetaFileBits(CopyMetaFile(pict.hMF, nullptr));
  ASSERT_TRUE(bits);
  const std::string home = std::getenv("W16_HOME");
  const std::string wmf = home + "/chart.wmf", svg = home + "/chart.svg";
  {
    std::ofstream out(wmf, std::ios::binary);
    out.write(static_cast<const char*>(GlobalLock(bits)), std::streamsize(GlobalSize(bits)));
    GlobalUnlock(bits);
  }
  GlobalFree(bits);
  if (std::system("command -v wmf2svg > /dev/null") != 0) GTEST_SKIP() << "wmf2svg is not installed";
  ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + wmf + "'").c_str()), 0);
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* label : {">North<", ">South<", ">West<"}) EXPECT_NE(text.str().find(label), std::string::npos) << label;
  EXPECT_GE(count_of(text.str(), "<rect"), 6u) << "a filled shape per bar";

  // Native that fails the chart's check: the handler draws the picture instead, and the
  // server refuses it on activation.
  MemoryStream stream;
  ASSERT_EQ(OleSaveToStream(obj, &stream.base), OLE_OK);
  // The record's Native follows its type and three names (all with 32-bit lengths).
  size_t at = 12;
  for (int name = 0; name < 3; ++name) at += 4 + (stream.bytes[at] | stream.bytes[at + 1] << 8);
  const size_t native = at + 4;
  stream.bytes[native + 4] = 0xFF;  // the block's total size (offset 4) beyond the data
  stream.bytes[native + 5] = 0x7F;
  LPOLEOBJECT damaged = nullptr;
  ASSERT_EQ(OleLoadFromStream(&stream.base, kProtocol, &client.base, doc, "damaged", &damaged), OLE_OK);
  Drawing through_handler = ole_draw(damaged);
  EXPECT_EQ(through_handler.status, OLE_OK);
  stream.at = 0;
  LPOLEOBJECT plain = nullptr;
  ASSERT_EQ(DefLoadFromStream(&stream.base, kProtocol, &client.base, doc, "plain", &plain), OLE_OK);
  Drawing picture = ole_draw(plain);
  EXPECT_EQ(through_handler.pixels, picture.pixels);
  EXPECT_EQ(OleDelete(plain), OLE_OK);
  client.heard.clear();
  EXPECT_EQ(OleActivate(damaged, 1, TRUE, TRUE, 0, nullptr), OLE_ERROR_FORMAT);
  EXPECT_EQ(OleDelete(damaged), OLE_OK);
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

}  // namespace
}  // namespace ole_e2e
