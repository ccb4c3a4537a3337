// A multipart/form-data body as browsers send a form with a file: the parts by name, the
// file's bytes as they are; a body without its boundary, a nameless part or a body cut
// short is refused.
#include <gtest/gtest.h>

#include "web/form_data.h"

namespace {

TEST(WebFormData, ThePartsOfABrowsersForm) {
    // As Chromium writes it: a preamble-free body, the file's bytes with CR LF and a ";"
    // inside, a quoted boundary in the header.
    const std::string body =
        "------WebKitFormBoundaryX\r\n"
        "Content-Disposition: form-data; name=\"csv\"; filename=\"Personal;liste.csv\"\r\n"
        "Content-Type: text/csv\r\n\r\n"
        "Name;Steuerklasse\r\nM\xfcller;1\r\n"
        "\r\n------WebKitFormBoundaryX\r\n"
        "content-disposition: form-data; name=settings\r\n\r\n"
        "{\"care_rate\":\"2\"}"
        "\r\n------WebKitFormBoundaryX--\r\n";
    const web::FormData form = web::form_data("multipart/form-data; boundary=\"----WebKitFormBoundaryX\"", body);
    ASSERT_EQ(form.error.english, "");
    ASSERT_EQ(form.parts.size(), 2u);
    EXPECT_EQ(form.find("csv")->body, "Name;Steuerklasse\r\nM\xfcller;1\r\n");
    EXPECT_EQ(form.find("settings")->body, "{\"care_rate\":\"2\"}");
    EXPECT_EQ(form.find("other"), nullptr);
}

TEST(WebFormData, WhatIsRefused) {
    const struct {
        const char* type;
        const char* body;
        const char* error;
    } kCases[] = {
        {"multipart/form-data", "--x\r\n\r\nA\r\n--x--", "a multipart/form-data body needs its boundary in the Content-Type"},
        {"multipart/form-data; boundary=x", "nothing", "the multipart body has no part"},
        {"multipart/form-data; boundary=x", "--x\r\nContent-Type: text/csv\r\n\r\nA\r\n--x--", "a part of the multipart body has no name"},
        {"multipart/form-data; boundary=x", "--x\r\nContent-Disposition: form-data; name=csv\r\n\r\nA,B\r\n",
         "the multipart body is cut short (no closing boundary)"},
    };
    for (const auto& c : kCases) {
        const web::FormData form = web::form_data(c.type, c.body);
        EXPECT_EQ(form.error.english, c.error) << c.body;
        EXPECT_TRUE(form.parts.empty());
    }
}

}  // namespace
