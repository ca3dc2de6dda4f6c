/*
 * Wraps a websocketpp connection, as server or client, around bytes the caller moves. Feed pushes
 * input into the library, which calls back into the handlers set by Attach; these pass output,
 * messages and the end on to the owner. The flags open_ and ended_ gate each call, and every way
 * of ending goes through End, which reports once. Attach must come before the connection is
 * started, because starting it can already write.
 */
#include "websocket/WebSocketPeer.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/core.hpp>
#include <websocketpp/config/core_client.hpp>
#include <websocketpp/logger/stub.hpp>
#include <websocketpp/server.hpp>

namespace pelomir::websocket {

namespace {

// The library's configurations over our own byte stream, with its logging off: the
// owner logs what matters in its own words.
template <class Base>
struct Quiet : Base {
    // The endpoint takes its types from the configuration, so the names are declared again here to
    // replace those of Base.
    typedef Quiet type;
    typedef websocketpp::log::stub elog_type;
    typedef websocketpp::log::stub alog_type;
    // The transport has its own logger types, which need the same replacement.
    struct transport_config : Base::transport_config {
        typedef websocketpp::log::stub elog_type;
        typedef websocketpp::log::stub alog_type;
    };
    typedef websocketpp::transport::iostream::endpoint<transport_config> transport_type;
};

using ServerEndpoint = websocketpp::server<Quiet<websocketpp::config::core>>;
using ClientEndpoint = websocketpp::client<Quiet<websocketpp::config::core_client>>;

template <class Endpoint>
class PeerOn final : public Peer {
public:
    using Connection = typename Endpoint::connection_ptr;
    using Message = typename Endpoint::message_ptr;

    explicit PeerOn(Handlers handlers) : handlers_(std::move(handlers)) {}

    ~PeerOn() override {
        // Completes the read the library keeps pending (it holds the connection).
        ended_ = true;
        handlers_ = Handlers{};
        if (con_) con_->fatal_error();
    }

    // The callbacks capture a bare this, so the object must stay at its address from here on; the
    // factories keep it in a unique_ptr.
    void Attach(Connection con, size_t maxMessageBytes) {
        con_ = std::move(con);
        con_->set_max_message_size(maxMessageBytes);
        // An upgrade request has no business carrying a body; one could be 32 MB.
        con_->set_max_http_body_size(0);
        con_->set_vector_write_handler(
            [this](websocketpp::connection_hdl, const std::vector<websocketpp::transport::buffer>& bufs) {
                // The pieces of one write, such as a frame's header and payload, are copied into a
                // single string, so the owner gets them whole and in order. The empty error code
                // tells the library that the write succeeded.
                std::string out;
                for (auto& b : bufs) out.append(b.buf, b.len);
                if (handlers_.write) handlers_.write(std::move(out));
                return std::error_code();
            });
        con_->set_write_handler([this](websocketpp::connection_hdl, const char* data, size_t size) {
            if (handlers_.write) handlers_.write(std::string(data, size));
            return std::error_code();
        });
        con_->set_open_handler([this](websocketpp::connection_hdl) {
            open_ = true;
            if (handlers_.open) handlers_.open();
        });
        con_->set_message_handler([this](websocketpp::connection_hdl, Message m) {
            // One Feed can carry several messages; those after the end are dropped.
            if (!ended_ && handlers_.message) handlers_.message(std::move(m->get_raw_payload()));
        });
        con_->set_fail_handler([this](websocketpp::connection_hdl) { End(false, con_->get_ec().message()); });
        con_->set_close_handler([this](websocketpp::connection_hdl) {
            // The library reports abnormal_close (1006) when no close frame came from the other
            // side. A normal close without a reason reads "closed (1000)", one with the reason
            // "bye" reads "closed (1000 bye)".
            auto code = con_->get_remote_close_code();
            End(code != websocketpp::close::status::abnormal_close,
                "closed (" + std::to_string(code) + (con_->get_remote_close_reason().empty() ? "" : " ") +
                    con_->get_remote_close_reason() + ")");
        });
    }

    void Feed(const char* data, size_t size) override {
        // The library may take only part of the buffer, so the rest is offered again. A handler
        // can end the connection midway, hence the check on each round.
        while (size > 0 && !ended_) {
            size_t used = con_->read_some(data, size);
            if (used == 0) break;  // the library reads no more: the connection is over
            data += used;
            size -= used;
        }
    }

    void Eof() override {
        // The library goes first, as its fail or close handler may give a more exact reason; the
        // End below then does nothing.
        if (!ended_) con_->eof();
        End(false, "connection lost");
    }

    bool Send(std::string_view text) override {
        if (!open_ || ended_) return false;
        // The library returns an error code, so true means it accepted the message, not that the
        // other side received it.
        return !con_->send(text.data(), text.size(), websocketpp::frame::opcode::text);
    }

    void Close(uint16_t code, const std::string& reason) override {
        // Before the upgrade is done this does nothing. Afterwards the connection counts as open
        // until the other side's answer arrives through Feed or the socket ends.
        if (!open_ || ended_) return;
        std::error_code ignored;
        con_->close(code, reason, ignored);
    }

    bool IsOpen() const override { return open_ && !ended_; }

    Endpoint endpoint;

private:
    void End(bool clean, std::string why) {
        if (ended_) return;
        // Set before the handler runs, so that calls made from inside it find the connection
        // ended.
        ended_ = true;
        open_ = false;
        if (handlers_.ended) handlers_.ended(clean, std::move(why));
    }

    Handlers handlers_;
    Connection con_;
    bool open_ = false, ended_ = false;
};

}  // namespace

std::unique_ptr<Peer> Peer::Server(size_t maxMessageBytes, Handlers handlers) {
    auto peer = std::make_unique<PeerOn<ServerEndpoint>>(std::move(handlers));
    auto con = peer->endpoint.get_connection();
    peer->Attach(con, maxMessageBytes);
    con->start();
    return peer;
}

std::unique_ptr<Peer> Peer::Client(const std::string& uri, size_t maxMessageBytes, Handlers handlers) {
    auto peer = std::make_unique<PeerOn<ClientEndpoint>>(std::move(handlers));
    std::error_code ec;
    auto con = peer->endpoint.get_connection(uri, ec);
    // A URI the library rejects gives null, and no handler has run.
    if (ec) return nullptr;
    peer->Attach(con, maxMessageBytes);
    // The upgrade request goes out through the write handler during this call, before the caller
    // has the returned pointer.
    peer->endpoint.connect(con);
    return peer;
}

}  // namespace pelomir::websocket
