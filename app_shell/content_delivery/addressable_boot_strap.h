// What the app puts between the content catalogue and the content server, set once before the
// first scene loads: the sign-in's bearer header on the catalogue's own requests, and a transform
// that logs every content address and leaves it as it is.
#pragma once

#include <string>

namespace engine {
class WebRequest;
struct ResourceLocation;
}  // namespace engine

namespace lab {

class AddressableBootStrap {
  public:
    static constexpr const char* kLogAddressPrefix = "content address: ";

    // Sets the catalogue's web-request hook to AddAuthHeader and its address transform to
    // LogAddress, and registers the provider "cus". Once per process; the hooks stay for its life.
    static void Init();

    // Logs the address and returns the location's internal id unchanged.
    static std::string LogAddress(const engine::ResourceLocation& location);

    // Adds "Authorization: Bearer <token>" with the token stored at this moment, so a renewed
    // sign-in is sent on the next request. Nothing is added before the data store is installed,
    // without a token, or to a request for any origin but the API's and the content server's: a
    // catalogue entry elsewhere never receives the student's token. The token is never logged.
    static void AddAuthHeader(engine::WebRequest& request);
};

}  // namespace lab
