/*
 * A destroyed view empties its link's pointer; attaching first detaches both the link's old view
 * and the view's old link.
 */
#include "common/ViewLink.h"

LinkedView::~LinkedView()
{
    if (m_link)
        m_link->m_view = nullptr;
}

void ViewLinkBase::attach(LinkedView* view)
{
    if (view == m_view)
        return;
    if (m_view)
        m_view->m_link = nullptr;
    if (view && view->m_link)
        view->m_link->m_view = nullptr;
    m_view = view;
    if (view)
        view->m_link = this;
}
