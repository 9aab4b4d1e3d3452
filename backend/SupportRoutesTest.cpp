// The support service: each brand's support document, and the ticket service's checks of a ticket.
#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>

namespace {

// Asks a running server for support documents and posts tickets to it, then looks at the tickets
// the service kept. A brand may be named by its network code or its generic number, and both
// routes must resolve either form.
class SupportRoutesTest : public BackendTest {
 protected:
  httplib::Client client() {
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
};

TEST_F(SupportRoutesTest, TheSupportDocumentCarriesTheBrandsTitle) {
  auto c = client();
  // "5" is a generic brand number, not a network code. The titles are sought in the raw XML, so
  // the trademark sign appears as its character reference.
  for (auto [brand, title] : std::vector<std::pair<std::string, std::string>>{
           {"004", "Watching on Zelvor&#8482;"}, {"5", "Watching on Zelvor Junior&#8482;"}}) {
    auto r = c.Get("/support?brand=" + brand + "&device=002");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type").rfind("application/xml", 0), 0u);
    EXPECT_NE(r->body.find(title), std::string::npos) << brand;
    EXPECT_NE(r->body.find("<ticket>"), std::string::npos);
  }
  // An unknown brand is 404 here, but 400 when a ticket is posted.
  EXPECT_EQ(c.Get("/support?brand=777&device=002")->status, 404);
  EXPECT_EQ(c.Get("/support?brand=004&device=pc")->status, 400);
}

TEST_F(SupportRoutesTest, ATicketIsTakenOnlyWhenItsFormIsRight) {
  auto c = client();
  const std::string form = "application/x-www-form-urlencoded";
  // The handler's own size check would answer 400, so the 413 of the oversized case has to come
  // from the server before the handler runs.
  struct Case {
    const char* name;
    std::string body, type;
    int status;
  } cases[] = {
      {"right", "brand=004&device=003_1&ticket=%7B%22email%22%3A%22a%40b%22%7D", form, 200},
      {"by generic brand number", "brand=4&device=002_2&ticket=%7B%7D", form, 200},
      {"unknown brand", "brand=777&device=003_1&ticket=%7B%7D", form, 400},
      {"unknown device", "brand=004&device=pc&ticket=%7B%7D", form, 400},
      {"no ticket", "brand=004&device=003_1", form, 400},
      {"two tickets", "brand=004&device=003_1&ticket=%7B%7D&ticket=%7B%7D", form, 400},
      {"not JSON", "brand=004&device=003_1&ticket=hello", form, 400},
      {"a JSON list", "brand=004&device=003_1&ticket=%5B%5D", form, 400},
      {"oversized", "brand=004&device=003_1&ticket=%7B%22c%22%3A%22" + std::string(40000, 'x') + "%22%7D", form, 413},
      {"not a form", R"({"brand":"004","device":"003_1","ticket":"{}"})", "application/json", 415},
  };
  for (const auto& k : cases) {
    auto r = c.Post("/support/ticket", k.body, k.type);
    ASSERT_TRUE(r) << k.name;
    EXPECT_EQ(r->status, k.status) << k.name;
    if (k.status == 200) {
      EXPECT_NE(r->body.find("<status>created</status>"), std::string::npos) << k.name;
    }
  }
  // Only the two accepted cases may leave a ticket, kept in table order; a refused one that was
  // stored would change the count.
  auto tickets = services().tickets();
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_EQ(tickets[0]["ticket"], (platform::Value{{"email", "a@b"}}));
  // The form said "4", which is the generic number of network "008"; the record keeps the network
  // code.
  EXPECT_EQ(tickets[1]["brand"], "008");
  EXPECT_EQ(tickets[1]["device"], "002_2");
}

}  // namespace
