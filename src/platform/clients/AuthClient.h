#pragma once
// The television-provider authentication client, as far as the start-up road uses it: requestor set-up
// and the authentication check. Results come back through the client's delegate on the main thread.
//
// LocalAuthClient is the only backend until the sign-in service client exists: it completes every
// requestor set-up and answers every check with "not signed in".

#include <memory>
#include <string>

namespace clients {

class AuthClientDelegate {
 public:
  virtual ~AuthClientDelegate() = default;
  virtual void setRequestorComplete(bool succeeded) {}
  virtual void setAuthenticationStatusErrorCode(bool authenticated, const std::string& errorCode) {}
};

class AuthClient {
 public:
  virtual ~AuthClient() = default;
  void setDelegate(std::weak_ptr<AuthClientDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AuthClientDelegate> delegate() const { return delegate_.lock(); }

  virtual void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                             const std::string& signedRequestorId,
                                                             const std::string& serviceUrl) = 0;
  virtual void checkAuthentication() = 0;
  virtual long setRequestorCount() const = 0;
  virtual long checkAuthenticationCount() const = 0;

 private:
  std::weak_ptr<AuthClientDelegate> delegate_;
};

class LocalAuthClient : public AuthClient {
 public:
  void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                     const std::string& signedRequestorId,
                                                     const std::string& serviceUrl) override;
  void checkAuthentication() override;
  long setRequestorCount() const override { return setRequestorCount_; }
  long checkAuthenticationCount() const override { return checkCount_; }

 private:
  long setRequestorCount_ = 0;
  long checkCount_ = 0;
};

}  // namespace clients
