#pragma once

// A list of one booking's records: another booking reads the list anew.
template<typename Base>
class BookingScopedModel : public Base
{
public:
    void setBooking(int bookingId)
    {
        if (bookingId == m_bookingId)
            return;
        m_bookingId = bookingId;
        this->reload();
    }

protected:
    using Base::Base;

    int bookingId() const { return m_bookingId; }

private:
    int m_bookingId = 0;
};
