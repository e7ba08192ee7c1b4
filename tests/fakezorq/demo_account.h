#pragma once

namespace fakezorq {

class FakeZorq;

// The demo account of the standalone server: login name "demo", password
// "demo123" (sent in either password form the client derives with its
// default salt and key). Routes the base configuration, the login, the
// current user and an empty chat list.
void installDemoAccount(FakeZorq& server);

} // namespace fakezorq
