// Dispatch by extension and title editing: which reader a name reaches,
// and a rewritten file that differs from the original in its title line
// only, or not at all when the edit is refused.
#include <cstring>

#include "formats_fixture.h"

namespace {

std::string sp_file_bytes() {
  SpText t = SpText::make("%T", 0.01, 4000, 400, -2, 100, 0, {});
  // Every third ordinate holds the bytes CR LF: the copy must not care.
  for (int p = 0; p < 1801; ++p) t.data.push_back(p % 3 == 0 ? 0x0A0D : 5000 + p);
  return t.bytes();
}

const char* const DX_BODY =
    "##JCAMP-DX= 4.24\r\n##YUNITS= TRANSMITTANCE\r\n##FIRSTX= 1002\r\n##LASTX= 1000\r\n"
    "##DELTAX= -1\r\n##MAXY= 100\r\n##MINY= 0\r\n##XYDATA=(X++(Y..Y))\r\n1002+10+50+90\r\n##END=\r\n";

class Dispatch : public FormatsTest {};

TEST_F(Dispatch, ExtensionChoosesTheReaderInAnyCase) {
  write_file("A.SP", sp_file_bytes());
  write_file("B.DX", std::string("##TITLE= B\r\n") + DX_BODY);
  struct Case {
    const char* name;
    const char* copy_of;
    const char* title;
  };
  const Case cases[] = {
      {"a.sp", "A.SP", "OLD TITLE"}, {"A.Sp", "A.SP", "OLD TITLE"}, {"x.dx", "B.DX", "B"},
      {"Y.JDX", "B.DX", "B"},        {"z.jcm", "B.DX", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(c.name, read_file(c.copy_of));
    char text[81] = "";
    EXPECT_GT(check_spectrum_file(c.name, text), 0);
    EXPECT_STREQ(text, c.title);
    EXPECT_EQ(load_spectrum_file(4400, 200, 0, c.name, slot()), 0);
    EXPECT_GT(slot().n_samples, 0);
  }
  // A JCAMP file named .SP is checked as PE SP, and refused.
  write_file("WRONG.SP", read_file("B.DX"));
  char text[81] = "";
  EXPECT_EQ(check_spectrum_file("WRONG.SP", text), -1);
  EXPECT_EQ(load_spectrum_file(4400, 200, 0, "WRONG.SP", slot()), -1);
}

TEST_F(Dispatch, OtherNamesReadNothing) {
  write_file("A.TXT", sp_file_bytes());
  write_file("X.SPC", sp_file_bytes());
  write_file("NOEXT", sp_file_bytes());
  EXPECT_EQ(load_spectrum_file(4400, 200, 0, "A.TXT", slot()), 0);
  EXPECT_TRUE(samples_untouched());
  EXPECT_STREQ(source_path[0], "");
  for (const char* name : {"..", "NOEXT", "X.SPC", "A.TXT", "SP"}) {
    SCOPED_TRACE(name);
    char text[81] = "unchanged";
    EXPECT_EQ(check_spectrum_file(name, text), -1);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(edit_title(name, "New"), 0);
  }
  EXPECT_EQ(read_file("A.TXT"), sp_file_bytes());
}

TEST_F(Dispatch, SpTitleEditChangesLineNineOnly) {
  const std::string before = sp_file_bytes();
  write_file("EDIT.SP", before);
  ASSERT_EQ(edit_title("EDIT.SP", "Sample 7"), 0);
  std::string after = read_file("EDIT.SP");
  size_t title_at = before.find("OLD TITLE\r\n");
  ASSERT_NE(title_at, std::string::npos);
  std::string expected = before.substr(0, title_at) + "Sample 7\r\n" + before.substr(title_at + 11);
  EXPECT_EQ(after, expected);  // binary data after "#DATA" included
  EXPECT_FALSE(exists("TEMP.SP"));
  char text[81];
  EXPECT_GT(check_spectrum_file("EDIT.SP", text), 0);
  EXPECT_STREQ(text, "SAMPLE 7");
  // Any length, in the case typed; only 22 characters are read back.
  ASSERT_EQ(edit_sp_title("EDIT.SP", "a much longer title than twenty-two"), 0);
  EXPECT_GT(check_sp_file("EDIT.SP", text), 0);
  EXPECT_STREQ(text, "A MUCH LONGER TITLE TH");
}

TEST_F(Dispatch, DxTitleEditRewritesLineOneAsATitle) {
  for (const char* first : {"##TITLE=Old", "##JCAMP-DX=4.24"}) {
    SCOPED_TRACE(first);
    std::string rest = DX_BODY;
    write_file("EDIT.JDX", std::string(first) + "\r\n" + rest);
    ASSERT_EQ(edit_title("EDIT.JDX", "New"), 0);
    EXPECT_EQ(read_file("EDIT.JDX"), "##TITLE= New\r\n" + rest);
  }
  // A first line cut by the 80-character rule is replaced whole.
  std::string long_first = "##TITLE= " + std::string(100, 'x');
  write_file("LONG.DX", long_first + "\r\n" + DX_BODY);
  ASSERT_EQ(edit_dx_title("LONG.DX", "Short"), 0);
  EXPECT_EQ(read_file("LONG.DX"), std::string("##TITLE= Short\r\n") + DX_BODY);
  // Lines ended by a carriage return alone: line 2 begins after it.
  std::string mac_body;
  for (char c : std::string(DX_BODY))
    if (c != '\n') mac_body += c;
  write_file("MAC.DX", "##TITLE=Old\r" + mac_body);
  ASSERT_EQ(edit_dx_title("MAC.DX", "New"), 0);
  EXPECT_EQ(read_file("MAC.DX"), "##TITLE= New\r\n" + mac_body);
}

TEST_F(Dispatch, RefusedEditsChangeNothing) {
  write_file("GOOD.SP", sp_file_bytes());
  write_file("SHORT.SP", "PE\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nTITLE\r\n");  // no line 10
  write_file("ONE.DX", "##TITLE= only line\r\n");
  write_file("NOTSP.SP", "not a spectrum\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
  struct Case {
    const char* name;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"GOOD.SP", "ESC", ""},
      {"SHORT.SP", "New", "Can only edit data files"},
      {"ONE.DX", "New", "Can only edit data files"},
      {"NOTSP.SP", "New", "Can only edit data files"},
      {"MISSING.SP", "New", "Can only edit data files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats_clear_message();
    std::string before = read_file(c.name);
    EXPECT_EQ(edit_title(c.name, c.title), -1);
    EXPECT_EQ(read_file(c.name), before);
    EXPECT_FALSE(exists("TEMP.SP"));
    EXPECT_STREQ(formats_last_message(), c.message);
  }
  // Editing temp.sp itself would empty the file it copies from.
  write_file("TEMP.SP", sp_file_bytes());
  EXPECT_EQ(edit_title("TEMP.SP", "New"), -1);
  EXPECT_EQ(read_file("TEMP.SP"), sp_file_bytes());
}

TEST_F(Dispatch, EditOfAFileInAnotherFolderKeepsTheWorkFileHere) {
  ASSERT_EQ(dos_mkdir("DATA"), 0);
  write_file("DATA\\X.DX", std::string("##TITLE= x\r\n") + DX_BODY);
  ASSERT_EQ(edit_title("DATA\\X.DX", "Moved"), 0);
  EXPECT_EQ(read_file("DATA\\X.DX"), std::string("##TITLE= Moved\r\n") + DX_BODY);
  EXPECT_FALSE(exists("TEMP.SP"));
  EXPECT_FALSE(exists("DATA\\TEMP.SP"));
}

}  // namespace
