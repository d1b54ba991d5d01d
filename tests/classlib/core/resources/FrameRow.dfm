object FrameRow: TFrameRow
  object Check: TControl
    Caption = 'Канал'
    OnClick = RowClick
  end
  object Value: TControl
    Buddy = Check
  end
end
