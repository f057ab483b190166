#pragma once

#include <functional>

class DataStore;
class QWidget;
struct Booking;

// How the booking editor opens the document editors (letter, invoice,
// offer, confirmation, down-payment invoice): those live in an area above
// this one, so the program hands an opener in (BookingWindowServices). It
// runs the editor modally and returns true when a document was saved.
namespace BookingDocuments {

enum class Kind { Letter, Invoice, Offer, Confirmation, DownPaymentInvoice };

using Opener = std::function<bool(Kind kind, DataStore *store, const Booking &booking, QWidget *parent)>;

// The booking detail window also shows stored documents; the program
// hands this viewer in the same way.
enum class Stored { Invoice, Offer, Confirmation };
using Viewer = std::function<void(Stored kind, DataStore *store, int documentId, QWidget *parent)>;

} // namespace BookingDocuments
